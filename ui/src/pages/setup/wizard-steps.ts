export const kSteps = [
  ['会社情報', '送信者情報'],
  ['検索API', '必須'],
  ['AI（Gemini）', '文面作成'],
  ['国税庁API', '任意'],
  ['メール送信', '任意'],
  ['自社サービス', '提案内容'],
] as const;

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
