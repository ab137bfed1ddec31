import { describe, expect, it } from 'vitest';
import { localMinute, nextSendSlot } from './next-send-slot';

const weekdays = { weekdaysOnly: true, startHour: 9, endHour: 18 };

describe('nextSendSlot', () => {
  // 2025-06-06 is a Friday.
  it.each([
    { name: 'Friday 17:55 goes to Monday 09:00', now: '2025-06-06T17:55', rules: weekdays, slot: '2025-06-09T09:00' },
    { name: '08:00 waits for 09:00 the same day', now: '2025-06-05T08:00', rules: weekdays, slot: '2025-06-05T09:00' },
    { name: 'inside the window: ten minutes on', now: '2025-06-05T10:20', rules: weekdays, slot: '2025-06-05T10:30' },
    { name: 'Saturday morning goes to Monday', now: '2025-06-07T10:00', rules: weekdays, slot: '2025-06-09T10:10' },
    { name: 'every day: Friday evening goes to Saturday', now: '2025-06-06T17:55', rules: { ...weekdays, weekdaysOnly: false }, slot: '2025-06-07T09:00' },
    { name: 'endHour 24 never rolls to the next day', now: '2025-06-05T23:55', rules: { weekdaysOnly: false, startHour: 0, endHour: 24 }, slot: '2025-06-06T00:05' },
    { name: 'endHour 24 with a start hour: after midnight waits for it', now: '2025-06-05T23:55', rules: { weekdaysOnly: false, startHour: 7, endHour: 24 }, slot: '2025-06-06T07:00' },
    // 2027-01-11 is 成人の日; 2026-12-28 a Monday before the year-end break.
    { name: 'holidays allowed: 成人の日 is a weekday', now: '2027-01-11T10:00', rules: weekdays, slot: '2027-01-11T10:10' },
    { name: 'holidays skipped: 成人の日 goes to Tuesday', now: '2027-01-11T10:00', rules: { ...weekdays, skipHolidays: true }, slot: '2027-01-12T10:10' },
    { name: 'holidays skipped: the evening before a holiday', now: '2027-01-08T17:55', rules: { ...weekdays, skipHolidays: true }, slot: '2027-01-12T09:00' },
    { name: 'holidays skipped: the year-end break every day', now: '2026-12-28T17:55', rules: { weekdaysOnly: false, startHour: 9, endHour: 18, skipHolidays: true }, slot: '2027-01-04T09:00' },
  ])('$name', ({ now, rules, slot }) => {
    expect(nextSendSlot(rules, new Date(now))).toBe(slot);
  });
});

it('localMinute writes the form date-time fields use', () => {
  expect(localMinute(new Date('2025-01-02T03:04:59'))).toBe('2025-01-02T03:04');
});
