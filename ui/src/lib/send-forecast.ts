import dayjs, { type Dayjs } from 'dayjs';
import type { Message, Rules } from '../api/types';
import { nextSendSlot } from './next-send-slot';
import { firstOpenMoment } from './send-window';

export type ForecastRules = Pick<
  Rules,
  'weekdaysOnly' | 'startHour' | 'endHour' | 'perHour' | 'perDay' | 'minIntervalSec'
> &
  Partial<Pick<Rules, 'skipHolidays'>>;

export interface Queued {
  id: string;
  /** The approved time: the queue takes no message before it. */
  scheduledAt: string;
}

const kStamp = 'YYYY-MM-DDTHH:mm';

/**
 * When the send pass will send each approved e-mail, at the earliest: it takes them in order of
 * their approved time, one per turn, only inside the window, never more than `perHour` in any hour
 * nor `perDay` on one day (counting what was already sent), and waits at least `minIntervalSec`
 * after each send. `sentAt` are the send times of e-mails already sent. The answer maps each id to
 * "YYYY-MM-DDTHH:mm"; an e-mail the rules never let go (a limit of 0, a window that never opens)
 * has no entry.
 */
export function forecastSends(
  rules: ForecastRules,
  queued: readonly Queued[],
  sentAt: readonly string[],
  now: Date = new Date(),
): Map<string, string> {
  const out = new Map<string, string>();
  if (rules.perHour <= 0 || rules.perDay <= 0) return out;
  // Only today's sends can still count against a limit.
  const today = dayjs(now).format('YYYY-MM-DD');
  const sends = sentAt
    .filter((s) => s >= today)
    .map((s) => dayjs(s))
    .sort((a, b) => a.valueOf() - b.valueOf());
  const pause = Math.max(0, rules.minIntervalSec);
  let free = dayjs(now).second(0).millisecond(0);
  const last = sends.at(-1);
  if (last) {
    const afterPause = last.add(pause, 'second');
    if (afterPause.isAfter(free)) free = afterPause;
  }
  const order = [...queued].sort((a, b) => (a.scheduledAt < b.scheduledAt ? -1 : a.scheduledAt > b.scheduledAt ? 1 : 0));
  for (const message of order) {
    const due = dayjs(message.scheduledAt);
    const at = slotFor(rules, sends, due.isAfter(free) ? due : free);
    if (!at) break;
    out.set(message.id, at.format(kStamp));
    sends.push(at);
    free = at.add(pause, 'second');
    if (free.second() > 0) free = free.add(1, 'minute').second(0);
  }
  return out;
}

/** The forecast for every e-mail of the snapshot that waits in the queue (status 送信予約), by id. */
export function plannedSendTimes(messages: readonly Message[], rules: ForecastRules, now: Date = new Date()): Map<string, string> {
  const emails = messages.filter((m) => m.channel === 'email');
  const waiting = emails.filter((m) => m.status === '送信予約');
  const sent = emails.filter((m) => m.status === '送信済み').map((m) => m.sentAt);
  return forecastSends(rules, waiting, sent, now);
}

/**
 * The slot an e-mail approved now would really take: behind what already waits in the queue, inside
 * the window and the limits. Falls back to the next open minute when the rules never let it go.
 */
export function slotForApproval(messages: readonly Message[], rules: ForecastRules, id: string, now: Date = new Date()): string {
  const from = nextSendSlot(rules, now);
  const queued = messages.map((m) => (m.id === id ? { ...m, status: '送信予約', scheduledAt: from } : m));
  return plannedSendTimes(queued, rules, now).get(id) ?? from;
}

// The first minute at or after `from` that the window and both limits allow.
function slotFor(rules: ForecastRules, sends: readonly Dayjs[], from: Dayjs): Dayjs | undefined {
  let t: Dayjs | undefined = from;
  for (let step = 0; t && step < 10_000; step += 1) {
    t = firstOpenMoment(rules, t);
    if (!t) return undefined;
    const moment = t;
    const day = moment.format('YYYY-MM-DD');
    if (sends.filter((s) => s.format('YYYY-MM-DD') === day).length >= rules.perDay) {
      t = moment.add(1, 'day').startOf('day');
      continue;
    }
    // A send stamped at minute m counts for the hour limit until m + 60 minutes has passed.
    const hourAgo = moment.subtract(60, 'minute');
    const inHour = sends.filter((s) => !s.isBefore(hourAgo) && !s.isAfter(moment));
    if (inHour.length >= rules.perHour) {
      const oldest = inHour[inHour.length - rules.perHour]!;
      t = oldest.add(61, 'minute');
      continue;
    }
    return moment;
  }
  return undefined;
}

export interface SpreadSummary {
  first: string;
  last: string;
  days: number;
  /** The daily limit decided the spread (a day of the forecast reached it). */
  dailyLimit: boolean;
}

/** The days a set of forecast sends falls on, for the approval question. */
export function spreadOf(times: readonly string[], sentAt: readonly string[], perDay: number): SpreadSummary | undefined {
  if (times.length === 0) return undefined;
  const sorted = [...times].sort();
  const perDate = new Map<string, number>();
  for (const t of [...sentAt.filter(Boolean), ...times]) perDate.set(t.slice(0, 10), (perDate.get(t.slice(0, 10)) ?? 0) + 1);
  const days = new Set(sorted.map((t) => t.slice(0, 10)));
  return {
    first: sorted[0]!,
    last: sorted.at(-1)!,
    days: days.size,
    dailyLimit: [...days].some((d) => (perDate.get(d) ?? 0) >= perDay) && days.size > 1,
  };
}
