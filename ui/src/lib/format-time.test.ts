import { describe, expect, it } from 'vitest';
import { formatTime } from './format-time';

describe('formatTime', () => {
  it.each([
    ['2025-03-04T09:05', undefined, '2025/03/04 09:05'],
    ['2025-03-04T09:05', 'M/D HH:mm', '3/4 09:05'],
    ['2025-12-31T23:59', 'HH:mm', '23:59'],
    ['2025-03-04', 'YYYY年M月D日（ddd）', '2025年3月4日（火）'],
    ['', undefined, '—'],
    [null, 'M/D', '—'],
    [undefined, undefined, '—'],
  ])('%s with %s → %s', (value, pattern, expected) => {
    expect(formatTime(value, pattern)).toBe(expected);
  });
});
