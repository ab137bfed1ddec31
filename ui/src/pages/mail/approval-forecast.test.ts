import { describe, expect, it } from 'vitest';
import type { Rules } from '../../api/types';
import { message } from '../../test/snapshot-fixture';
import { approvalForecast } from './approval-forecast';

const rules: Rules = {
  weekdaysOnly: true, startHour: 9, endHour: 18, perHour: 8, perDay: 40, minIntervalSec: 120, maxIntervalSec: 600,
  approvalRequired: true, autoFooter: true, skipHolidays: false,
};
const drafts = (n: number) => Array.from({ length: n }, (_, i) => message({ id: `d${i}` }));

// 2025-12-18 is a Thursday.
describe('approvalForecast', () => {
  it.each([
    { name: 'one draft in the window', n: 1, now: '2025-12-18T10:00', text: '12/18 10:10 に送信' },
    { name: 'a few in the window', n: 3, now: '2025-12-18T10:00', text: '12/18 10:10〜10:14 に順に送信' },
    { name: 'approved at night: the next morning', n: 2, now: '2025-12-18T23:00', text: '12/19 09:00〜09:02 に順に送信' },
    { name: 'more than a day allows', n: 101, now: '2025-12-18T08:00', text: '40件/日の上限のため、12/18〜12/22 の3営業日に分けて送信' },
    { name: 'late afternoon: the window spreads them', n: 10, now: '2025-12-18T17:40', text: '送信時間帯（9:00〜18:00）のため、12/18〜12/19 の2営業日に分けて送信' },
  ])('$name', ({ n, now, text }) => {
    expect(approvalForecast(rules, [], drafts(n), new Date(now))).toBe(text);
  });

  it('counts the e-mails already waiting and already sent today', () => {
    const sent = Array.from({ length: 30 }, (_, i) => message({ id: `s${i}`, status: '送信済み', sentAt: '2025-12-18T08:00' }));
    const waiting = Array.from({ length: 10 }, (_, i) => message({ id: `w${i}`, status: '送信予約', scheduledAt: '2025-12-18T09:00' }));
    expect(approvalForecast(rules, [...sent, ...waiting], drafts(5), new Date('2025-12-18T08:30'))).toBe('12/19 09:00〜09:08 に順に送信');
  });

  it('says when the rules never let the mail go', () => {
    expect(approvalForecast({ ...rules, perDay: 0 }, [], drafts(1), new Date('2025-12-18T10:00'))).toBe(
      '配信ルールの上限または時間帯の設定では、このメールは送信されません',
    );
  });
});
