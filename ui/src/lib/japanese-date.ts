// Dates typed and shown in Japanese order (2025/06/03 15:00) whatever the browser's locale,
// stored as the local "YYYY-MM-DD" or "YYYY-MM-DDTHH:mm" the server takes.

const pad = (n: number) => String(n).padStart(2, '0');

/** "2025-06-03T15:00" → "2025/06/03 15:00"; "" stays "". */
export function japaneseDateText(stored: string): string {
  if (stored === '') return '';
  const [date = '', time] = stored.split('T');
  const text = date.replaceAll('-', '/');
  return time ? `${text} ${time.slice(0, 5)}` : text;
}

/**
 * Reads "2025/6/3", "2025-06-03", "2025年6月3日" and, with `withTime`, a time after it
 * ("15:00", "15時", "15時30分"; none means 00:00). Null for anything else or a day that does not
 * exist; "" for an empty entry.
 */
export function parseJapaneseDate(text: string, withTime: boolean): string | null {
  const trimmed = text.trim().replace(/[\uFF10-\uFF19\uFF0F\uFF1A\u3000]/g, (c) =>
    c === '\u3000' ? ' ' : String.fromCharCode(c.charCodeAt(0) - 0xfee0),
  );
  if (trimmed === '') return '';
  const date = /^(\d{4})[/\-年](\d{1,2})[/\-月](\d{1,2})日?/.exec(trimmed);
  if (!date) return null;
  const [y, m, d] = [Number(date[1]), Number(date[2]), Number(date[3])];
  const day = new Date(y, m - 1, d);
  if (day.getFullYear() !== y || day.getMonth() !== m - 1 || day.getDate() !== d) return null;
  const rest = trimmed.slice(date[0].length).trim();
  const dateText = `${y}-${pad(m)}-${pad(d)}`;
  if (!withTime) return rest === '' ? dateText : null;
  if (rest === '') return `${dateText}T00:00`;
  const time = /^(\d{1,2})(?::(\d{2})|時(?:(\d{1,2})分)?)$/.exec(rest);
  if (!time) return null;
  const hour = Number(time[1]);
  const minute = Number(time[2] ?? time[3] ?? 0);
  if (hour > 23 || minute > 59) return null;
  return `${dateText}T${pad(hour)}:${pad(minute)}`;
}
