export const kSuppressionKinds = ['メールアドレス', 'ドメイン', '企業', '電話番号'];

export const kReasonColors: Record<string, string> = {
  電話で拒否: 'red',
  配信停止リンク: 'red',
  営業お断り表記: 'orange',
  架電NG: 'grape',
  手動登録: 'gray',
};

export const kReasons = Object.keys(kReasonColors);

/** The form the server stores a value in: addresses and domains in lower case, all trimmed. */
export function storedValue(kind: string, value: string): string {
  const trimmed = value.trim();
  return kind === 'メールアドレス' || kind === 'ドメイン' ? trimmed.toLowerCase() : trimmed;
}

const kPlaceholders: Record<string, string> = {
  メールアドレス: 'info@example.jp',
  ドメイン: 'example.jp',
  企業: '株式会社サンプル',
  電話番号: '03-0000-0000',
};

export const placeholderOf = (kind: string) => kPlaceholders[kind] ?? '';

/** Why the value cannot be registered as it stands, or undefined. */
export function valueError(kind: string, value: string): string | undefined {
  const v = value.trim();
  if (!v) return undefined;
  if (kind === 'メールアドレス' && !/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(v)) return 'メールアドレスの形式で入力してください（例: info@example.jp）';
  if (kind === 'ドメイン' && (v.includes('@') || !/^[^\s]+\.[^\s]+$/.test(v))) return 'ドメインは「example.jp」の形で入力してください';
  return undefined;
}
