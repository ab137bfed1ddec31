import dayjs from 'dayjs';
import 'dayjs/locale/ja';

dayjs.locale('ja');

/** Formats a stored time stamp ("YYYY-MM-DDTHH:MM" or a date); an empty value shows "—". */
export function formatTime(value: string | null | undefined, pattern = 'YYYY/MM/DD HH:mm'): string {
  if (!value) return '—';
  const time = dayjs(value);
  return time.isValid() ? time.format(pattern) : value;
}

/** The local date as YYYY-MM-DD, the form stored dates are compared in. */
export function todayText(now: Date = new Date()): string {
  return dayjs(now).format('YYYY-MM-DD');
}

/** The local month as YYYY-MM. */
export function monthText(now: Date = new Date()): string {
  return dayjs(now).format('YYYY-MM');
}
