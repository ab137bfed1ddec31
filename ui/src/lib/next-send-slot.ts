import dayjs from 'dayjs';
import { isSendDay, type WindowRules } from './send-window';

/** A local time as the date-time fields and the server take it: "YYYY-MM-DDTHH:mm". */
export function localMinute(time: Date): string {
  return dayjs(time).format('YYYY-MM-DDTHH:mm');
}

/**
 * The earliest time worth asking the send queue for: ten minutes from now, moved into the sending
 * window and, when only weekdays are allowed, past the weekend; when holidays are skipped, past
 * holidays and December 29 – January 3 too. The server then sends in the first free slot at or after it.
 */
export function nextSendSlot(
  rules: WindowRules,
  now: Date = new Date(),
): string {
  let t = dayjs(now).add(10, 'minute');
  if (t.hour() >= rules.endHour) t = t.add(1, 'day').hour(rules.startHour).minute(0);
  if (t.hour() < rules.startHour) t = t.hour(rules.startHour).minute(0);
  while (!isSendDay(rules, t)) t = t.add(1, 'day');
  return t.format('YYYY-MM-DDTHH:mm');
}
