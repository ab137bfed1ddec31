// Connection settings of common mail services. A port of 465 means TLS from the start; any other
// port starts plain and always switches to TLS (STARTTLS), as the server connects.

export interface MailPreset {
  id: string;
  label: string;
  /** Empty when each account has its own server name; the placeholder then says where to find it. */
  host: string;
  hostHint: string;
  port: number;
  /** Empty: the same server as SMTP. */
  imapHost: string;
  note: string;
}

export const kMailPresets: MailPreset[] = [
  {
    id: 'google', label: 'Google Workspace・Gmail', host: 'smtp.gmail.com', hostHint: '', port: 587, imapHost: 'imap.gmail.com',
    note: 'パスワードには Google アカウントの「アプリ パスワード」（16文字）を入力します。',
  },
  {
    id: 'microsoft', label: 'Microsoft 365', host: 'smtp.office365.com', hostHint: '', port: 587, imapHost: 'outlook.office365.com',
    note: '管理者が「SMTP 認証」を許可している必要があります。',
  },
  {
    id: 'sakura', label: 'さくらのレンタルサーバ', host: '', hostHint: '例: example.sakura.ne.jp（初期ドメイン）', port: 587, imapHost: '',
    note: 'SMTPサーバーにはコントロールパネルに表示される初期ドメインを入力します。',
  },
  {
    id: 'xserver', label: 'エックスサーバー', host: '', hostHint: '例: sv12345.xserver.jp（サーバー番号）', port: 465, imapHost: '',
    note: 'SMTPサーバーにはサーバーパネルの「サーバー情報」にあるホスト名を入力します。',
  },
  {
    id: 'lolipop', label: 'ロリポップ！', host: 'smtp.lolipop.jp', hostHint: '', port: 465, imapHost: 'imap.lolipop.jp',
    note: 'ユーザー名にはメールアドレスをそのまま入力します。',
  },
];

export const kOtherPreset = 'other';

/** 「ポート 587（STARTTLS）」 */
export const tlsText = (port: number): string => (port === 465 ? `ポート ${port}（SSL/TLS）` : `ポート ${port}（STARTTLS）`);
