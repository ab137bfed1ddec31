// Local wall-clock times as the server stores them and as the interface shows them.

const pad = (n) => String(n).padStart(2, '0');

/** `d` in local time the way the server writes it: 2026-03-14T09:05. */
export const localStamp = (d = new Date()) =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}`;

/** The local day of `d`: 2026-03-14. */
export const localDay = (d = new Date()) => localStamp(d).slice(0, 10);

/** A stored stamp or day the way the interface shows it: 2026/03/14 09:05. */
export const shownStamp = (stamp) => stamp.replace(/-/g, '/').replace('T', ' ');
