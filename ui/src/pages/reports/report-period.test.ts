import { describe, expect, it } from 'vitest';
import { periodDates, periodValid } from './report-period';

describe('report period', () => {
  it.each([
    ['今月', '2025-03-15', '2025-03-01', '2025-03-15'],
    ['先月', '2025-03-15', '2025-02-01', '2025-02-28'],
    ['先月', '2025-01-31', '2024-12-01', '2024-12-31'],
    ['直近7日', '2025-03-03', '2025-02-25', '2025-03-03'],
    ['直近30日', '2024-03-15', '2024-02-15', '2024-03-15'],
    ['今年', '2025-03-15', '2025-01-01', '2025-03-15'],
  ])('%s on %s is %s to %s', (label, today, start, end) => {
    expect(periodDates(label, today)).toEqual({ start, end });
  });

  it('leaves the dates alone for a custom period', () => {
    expect(periodDates('期間を指定', '2025-03-15')).toBeUndefined();
  });

  it.each([
    ['2024-01-01', '2025-01-01', true], // 366 days apart
    ['2024-01-01', '2025-01-02', false], // 367
    ['2025-05-05', '2025-05-05', true], // one day
    ['2025-05-06', '2025-05-05', false], // ends before it starts
    ['', '2025-05-05', false],
    ['2025-05-05', '', false],
    ['2025-02-30', '2025-03-01', false],
  ])('%s to %s valid: %s', (start, end, valid) => {
    expect(periodValid(start, end)).toBe(valid);
  });
});
