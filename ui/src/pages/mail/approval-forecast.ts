import dayjs from 'dayjs';
import type { Message, Rules } from '../../api/types';
import { nextSendSlot } from '../../lib/next-send-slot';
import { forecastSends, spreadOf } from '../../lib/send-forecast';

const md = (stamp: string) => dayjs(stamp).format('M/D');
const hm = (stamp: string) => dayjs(stamp).format('HH:mm');

/**
 * What approving `chosen` now will lead to, as one sentence: when the queue will send them, behind
 * the e-mails already waiting, within the window and the limits. 「40件/日の上限のため、12/18〜12/22
 * の3営業日に分けて送信」.
 */
export function approvalForecast(rules: Rules, emails: readonly Message[], chosen: readonly Message[], now: Date = new Date()): string {
  const slot = nextSendSlot(rules, now);
  const waiting = emails.filter((m) => m.status === '送信予約').map((m) => ({ id: m.id, scheduledAt: m.scheduledAt }));
  const added = chosen.map((m) => ({ id: m.id, scheduledAt: slot }));
  const sent = emails.filter((m) => m.status === '送信済み').map((m) => m.sentAt);
  const planned = forecastSends(rules, [...waiting, ...added], sent, now);
  const times = added.map((m) => planned.get(m.id)).filter((t): t is string => t !== undefined);
  const spread = spreadOf(times, sent, rules.perDay);
  if (!spread || times.length < added.length) return '配信ルールの上限または時間帯の設定では、このメールは送信されません';
  if (spread.days === 1) {
    return spread.first === spread.last ? `${md(spread.first)} ${hm(spread.first)} に送信` : `${md(spread.first)} ${hm(spread.first)}〜${hm(spread.last)} に順に送信`;
  }
  const unit = rules.weekdaysOnly || rules.skipHolidays ? '営業日' : '日';
  const reason = spread.dailyLimit ? `${rules.perDay}件/日の上限のため` : `送信時間帯（${rules.startHour}:00〜${rules.endHour}:00）のため`;
  return `${reason}、${md(spread.first)}〜${md(spread.last)} の${spread.days}${unit}に分けて送信`;
}
