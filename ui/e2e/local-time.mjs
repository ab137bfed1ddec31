// Local wall-clock times as the server stores them and as the interface shows them.

const pad = (n) => String(n).padStart(2, '0');

/** `d` in local time the way the server writes it: 2026-03-14T09:05. */
export const localStamp = (d = new Date()) =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}`;

/** The local day of `d`: 2026-03-14. */
export const localDay = (d = new Date()) => localStamp(d).slice(0, 10);

/** A stored stamp or day the way the interface shows it: 2026/03/14 09:05. */
export const shownStamp = (stamp) => stamp.replace(/-/g, '/').replace('T', ' ');

/**
 * Whether a shown (2026/03/14 09:05) or stored (2026-03-14T09:05) time lies in the sending window
 * of `rules`: weekdays when so set, start hour ≤ hour < end hour.
 */
export function inSendWindow(rules, text) {
  const [, y, m, d, h] = /^(\d{4})[-/](\d\d)[-/](\d\d)[T ](\d\d):\d\d$/.exec(text) ?? [];
  if (!y) return false;
  const day = new Date(Number(y), Number(m) - 1, Number(d)).getDay();
  if (rules.weekdaysOnly && (day === 0 || day === 6)) return false;
  return rules.startHour <= Number(h) && Number(h) < rules.endHour;
}
