import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import dayjs from 'dayjs';
import { describe, expect, it } from 'vitest';
import { firstOpenMoment, inWindow, type WindowRules } from './send-window';

interface Case {
  name: string;
  at: string;
  rules: WindowRules;
  open: boolean;
}

// The same table the server's sending window runs (send_window_test.cpp).
const table = JSON.parse(readFileSync(resolve(__dirname, '../../../tests/cases/send_window.json'), 'utf8')) as { cases: Case[] };

describe('inWindow', () => {
  it.each(table.cases)('$name', ({ at, rules, open }) => {
    expect(inWindow(rules, new Date(at))).toBe(open);
  });
});

describe('firstOpenMoment', () => {
  const weekdays = { weekdaysOnly: true, startHour: 9, endHour: 18 };
  it.each([
    { name: 'open: the moment itself', from: '2025-06-06T10:07', rules: weekdays, at: '2025-06-06T10:07' },
    { name: 'Friday evening: Monday at the start hour', from: '2025-06-06T18:00', rules: weekdays, at: '2025-06-09T09:00' },
    { name: 'early: the start hour that day', from: '2025-06-05T06:30', rules: weekdays, at: '2025-06-05T09:00' },
    { name: 'the year-end break skipped', from: '2026-12-28T18:00', rules: { ...weekdays, skipHolidays: true }, at: '2027-01-04T09:00' },
  ])('$name', ({ from, rules, at }) => {
    expect(firstOpenMoment(rules, dayjs(from))?.format('YYYY-MM-DDTHH:mm')).toBe(at);
  });

  it('gives nothing for a window that never opens', () => {
    expect(firstOpenMoment({ weekdaysOnly: false, startHour: 18, endHour: 9 }, dayjs('2025-06-06T10:00'))).toBeUndefined();
  });
});
