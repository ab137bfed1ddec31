import type { Pricing } from '../../api/types';
import { companyAiYen, searchYen, yenText } from '../../lib/service-costs';

// Steps are named for what they do; the outside service behind each is named where its key comes from.
export const kSteps = [
  ['会社情報', '送信者情報'],
  ['企業を探す検索', '必須'],
  ['文面を書くAI', '必須'],
  ['法人番号の公開データ', '任意'],
  ['メール送信', '配信に必要'],
  ['自社サービス', '提案内容'],
] as const;

export const kLastStep = kSteps.length;

export interface StepInfo {
  purpose: string;
  cost: string;
}

/** What each outside service does and what it costs, in one line each. */
export function stepInfo(pricing: Pricing, model: string): Record<string, StepInfo> {
  return {
    serper: {
      purpose: 'マップ検索・ニュースで営業先の企業を探し、公式サイトを見つけます。',
      cost: `無料枠で2,500回検索できます。その後は検索1回（1クレジット）あたり約${yenText(searchYen(pricing))}円です。`,
    },
    gemini: {
      purpose: '企業のホームページを読んで分析し、メール・フォーム文と架電メモを書きます。',
      cost: `1社あたり約${yenText(companyAiYen(pricing, model))}円です（無料枠の範囲なら0円）。料金は AI が読み書きする文字の量（トークン）で決まります。`,
    },
    nta: {
      purpose: '国税庁の公開データから、新しく設立・本店移転した会社を探します。',
      cost: '無料です。申請から ID が届くまで2週間〜1か月かかります。',
    },
    smtp: {
      purpose: '承認したメールを、お使いのメールアカウントから送ります。',
      cost: '追加の料金はかかりません（お使いのメールサービスの契約のまま使えます）。',
    },
  };
}

export const kGuides: Record<string, string[]> = {
  serper: [
    'Serper（serper.dev）でアカウントを作成（無料枠で2,500回検索できます）',
    'ダッシュボードの「API Key」をコピー',
    '下の欄に貼り付けて接続テスト',
  ],
  gemini: ['Google AI Studio にGoogleアカウントでログイン', '「APIキーを作成」をクリック', '表示されたキーをコピーして貼り付け'],
  nta: [
    'インボイス公表サイトの Web-API ページで「発行届出」',
    '「法人番号用アプリケーションID」を選んで申請',
    '2週間〜1か月で届くIDを貼り付け',
  ],
};
