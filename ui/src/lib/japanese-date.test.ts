import { describe, expect, it } from 'vitest';
import { japaneseDateText, parseJapaneseDate } from './japanese-date';

describe('parseJapaneseDate', () => {
  it.each([
    ['2025/6/3 15:00', true, '2025-06-03T15:00'],
    ['2025-06-03 9:05', true, '2025-06-03T09:05'],
    ['2025年6月3日 15時30分', true, '2025-06-03T15:30'],
    ['２０２５／６／３　１５：００', true, '2025-06-03T15:00'],
    ['2025/6/3', true, '2025-06-03T00:00'],
    ['2025/6/3', false, '2025-06-03'],
    ['', true, ''],
    ['2025/2/30', false, null],
    ['2025/6/3 24:00', true, null],
    ['6/3/2025', false, null],
    ['2025/6/3 15:00', false, null],
    ['明日', true, null],
  ])('%s (time %s) → %s', (text, withTime, stored) => expect(parseJapaneseDate(text, withTime)).toBe(stored));

  it('shows stored values in the same order', () => {
    expect([japaneseDateText('2025-06-03T15:00'), japaneseDateText('2025-06-03'), japaneseDateText('')]).toEqual([
      '2025/06/03 15:00', '2025/06/03', '',
    ]);
  });
});
