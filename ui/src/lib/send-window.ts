import dayjs, { type Dayjs } from 'dayjs';
import type { Rules } from '../api/types';
import { isRestDay } from './holidays';

export type WindowRules = Pick<Rules, 'weekdaysOnly' | 'startHour' | 'endHour'> & Partial<Pick<Rules, 'skipHolidays'>>;

/** A day the send pass sends on at all: not a weekend when only weekdays are allowed, nor a rest day when holidays are skipped. */
export function isSendDay(rules: WindowRules, day: Dayjs): boolean {
  if (rules.weekdaysOnly && (day.day() === 0 || day.day() === 6)) return false;
  return !(rules.skipHolidays === true && isRestDay(day.format('YYYY-MM-DD')));
}

/** Whether the send pass may send at `at`, exactly as the server's sending window decides. */
export function inWindow(rules: WindowRules, at: Date | Dayjs): boolean {
  const t = dayjs(at);
  return isSendDay(rules, t) && rules.startHour <= t.hour() && t.hour() < rules.endHour;
}

/**
 * The first moment at or after `from` inside the window; `from` itself when open. Nothing when the
 * window never opens (start hour not before end hour, or no day in a year qualifies).
 */
export function firstOpenMoment(rules: WindowRules, from: Dayjs): Dayjs | undefined {
  if (rules.startHour >= rules.endHour) return undefined;
  let t = from;
  for (let days = 0; days < 370; days += 1) {
    if (isSendDay(rules, t)) {
      if (t.hour() < rules.startHour) return t.hour(rules.startHour).minute(0).second(0);
      if (t.hour() < rules.endHour) return t;
    }
    t = t.add(1, 'day').startOf('day');
  }
  return undefined;
}
