// Checks of what the user typed, shared by the settings screens.

/** A key pasted with spaces or line breaks around it, as it will be stored. */
export function cleanKey(value: string): string {
  return value.trim();
}

/** A plausible e-mail address: something, "@", a domain with a dot, no white space. */
export function looksLikeEmail(value: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(value.trim());
}

/** The error shown under an optional address field, or undefined. */
export function emailError(value: string): string | undefined {
  return value.trim() === '' || looksLikeEmail(value) ? undefined : 'メールアドレスの形式で入力してください（例: info@example.jp）';
}

/** The SMTP port to send: an empty entry counts as 587; undefined for a number no server listens on. */
export function smtpPort(value: number | string): number | undefined {
  if (value === '') return 587;
  const port = typeof value === 'number' ? value : Number(value);
  return Number.isInteger(port) && port >= 1 && port <= 65535 ? port : undefined;
}
