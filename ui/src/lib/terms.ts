// One word per concept on every screen. Each entry names the word the screens use and the
// spellings they must not (a second spelling makes users wonder whether it is another thing);
// lib/terms.test.ts fails on any screen text that uses one of them.

export interface Term {
  use: string;
  avoid: readonly string[];
}

export const kTerms: readonly Term[] = [
  // The maker of this application; the user's own company is 自社.
  { use: 'Kovanta の提供元', avoid: ['当社', '弊社', '販売元'] },
  { use: 'Gemini', avoid: ['GEMINI', 'ジェミニ'] },
  { use: 'メール', avoid: ['Eメール', 'eメール', 'Ｅメール'] },
  { use: 'メールアドレス', avoid: ['メアド', 'Eメールアドレス'] },
  { use: '電話番号', avoid: ['TEL番号', '電話No'] },
  { use: '配信停止', avoid: ['配信解除', '購読解除'] },
  { use: 'ログイン', avoid: ['サインイン'] },
  { use: 'APIキー', avoid: ['API キー', 'APIＫＥＹ'] },
];

/** Letters and digits are written half-width (ID, 1,000), never ＩＤ or １０００. */
export const kFullWidthAlphanumeric = /[\uFF10-\uFF19\uFF21-\uFF3A\uFF41-\uFF5A]/;
