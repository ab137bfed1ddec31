import { describe, expect, it } from 'vitest';
import { message } from '../test/snapshot-fixture';
import { forecastSends, slotForApproval, spreadOf, type ForecastRules } from './send-forecast';

// 2025-12-18 is a Thursday.
const rules: ForecastRules = { weekdaysOnly: true, startHour: 9, endHour: 18, perHour: 8, perDay: 40, minIntervalSec: 120 };
const queue = (n: number, at: string) => Array.from({ length: n }, (_, i) => ({ id: `m${i}`, scheduledAt: at }));
const times = (m: Map<string, string>) => [...m.values()];

describe('forecastSends', () => {
  it.each([
    { name: 'inside the window: the approved minute, then the pause', now: '2025-12-18T10:00', n: 3, sent: [], first: '2025-12-18T10:00', last: '2025-12-18T10:04' },
    { name: 'approved at 05:55: the window opens at 09:00', now: '2025-12-18T05:55', n: 1, sent: [], first: '2025-12-18T09:00', last: '2025-12-18T09:00' },
    { name: 'Friday evening: Monday 09:00', now: '2025-12-19T17:59', n: 2, sent: [], first: '2025-12-19T17:59', last: '2025-12-22T09:00' },
    { name: 'eight in the hour: the ninth an hour after the first', now: '2025-12-18T10:00', n: 9, sent: [], first: '2025-12-18T10:00', last: '2025-12-18T11:01' },
    { name: 'the pause after the last send today', now: '2025-12-18T10:00', n: 1, sent: ['2025-12-18T09:59'], first: '2025-12-18T10:01', last: '2025-12-18T10:01' },
    { name: 'the daily limit used up: the next working day', now: '2025-12-18T10:00', n: 1, sent: Array.from({ length: 40 }, () => '2025-12-18T09:00'), first: '2025-12-19T09:00', last: '2025-12-19T09:00' },
  ])('$name', ({ now, n, sent, first, last }) => {
    const got = times(forecastSends(rules, queue(n, now), sent, new Date(now)));
    expect(got).toHaveLength(n);
    expect(got[0]).toBe(first);
    expect(got.at(-1)).toBe(last);
  });

  it('takes the earliest approved time first, and never one before its approved time', () => {
    const got = forecastSends(
      rules,
      [
        { id: 'late', scheduledAt: '2025-12-18T15:00' },
        { id: 'early', scheduledAt: '2025-12-18T09:30' },
      ],
      [],
      new Date('2025-12-18T10:00'),
    );
    expect(got.get('early')).toBe('2025-12-18T10:00');
    expect(got.get('late')).toBe('2025-12-18T15:00');
  });

  it('spreads 150 over four working days at 40 a day, skipping the weekend', () => {
    const got = times(forecastSends(rules, queue(150, '2025-12-18T09:00'), [], new Date('2025-12-18T08:00')));
    const perDay = new Map<string, number>();
    for (const t of got) perDay.set(t.slice(0, 10), (perDay.get(t.slice(0, 10)) ?? 0) + 1);
    expect([...perDay]).toEqual([
      ['2025-12-18', 40],
      ['2025-12-19', 40],
      ['2025-12-22', 40],
      ['2025-12-23', 30],
    ]);
    for (const t of got) expect(Number(t.slice(11, 13))).toBeLessThan(18);
  });

  it('forecasts nothing when a limit is 0 or the window never opens', () => {
    expect(forecastSends({ ...rules, perDay: 0 }, queue(1, '2025-12-18T10:00'), []).size).toBe(0);
    expect(forecastSends({ ...rules, startHour: 18, endHour: 9 }, queue(1, '2025-12-18T10:00'), []).size).toBe(0);
  });
});

describe('spreadOf', () => {
  it('names the first and last day, the number of days, and whether the daily limit spread them', () => {
    expect(spreadOf(['2025-12-22T09:00', '2025-12-18T09:00', '2025-12-19T09:00'], Array(39).fill('2025-12-18T08:00'), 40)).toEqual({
      first: '2025-12-18T09:00',
      last: '2025-12-22T09:00',
      days: 3,
      dailyLimit: true,
    });
    expect(spreadOf(['2025-12-19T17:59', '2025-12-22T09:00'], [], 40)).toMatchObject({ days: 2, dailyLimit: false });
    expect(spreadOf([], [], 40)).toBeUndefined();
  });
});

describe('slotForApproval', () => {
  const draft = message({ id: 'new', status: '下書き' });
  const waiting = (n: number) =>
    Array.from({ length: n }, (_, i) => message({ id: `q${i}`, status: '送信予約', scheduledAt: '2025-12-18T09:00' }));

  it.each([
    { name: 'Friday 17:55: the field never offers a closed hour', now: '2025-12-19T17:55', queued: 0, slot: '2025-12-22T09:00' },
    { name: 'inside the window with an empty queue: ten minutes on', now: '2025-12-18T10:00', queued: 0, slot: '2025-12-18T10:10' },
    { name: 'behind a full day of queued mail: the next working day', now: '2025-12-18T08:00', queued: 40, slot: '2025-12-19T09:00' },
  ])('$name', ({ now, queued, slot }) => {
    expect(slotForApproval([...waiting(queued), draft], rules, 'new', new Date(now))).toBe(slot);
  });
});
