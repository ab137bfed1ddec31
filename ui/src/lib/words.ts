// Word lists that several screens share, in the order they are shown.

export const kCompanyStatuses = ['未着手', 'アプローチ中', '商談中', '受注', '失注', '対象外'] as const;

export const kStatusColors: Record<string, string> = {
  未着手: 'gray',
  アプローチ中: 'blue',
  商談中: 'violet',
  受注: 'teal',
  失注: 'red',
  対象外: 'dark',
};

export const kCallResults = [
  '不在',
  '受付止まり',
  '担当者不在',
  '資料送付',
  '興味あり',
  'アポ獲得',
  'NG（以後架電しない）',
  '番号違い',
] as const;

/** A call result that makes the number a do-not-call number. */
export function isNgResult(result: string): boolean {
  return result.startsWith('NG');
}

export const kActivityTypes = [
  '収集',
  'AI生成',
  '架電',
  'メール承認',
  'メール送信',
  '返信',
  'フォーム送信',
  'ステータス変更',
  '担当変更',
  'メモ',
  '配信停止',
  '警告解除',
  '設定変更',
  'データ出力',
  '連絡先',
] as const;
