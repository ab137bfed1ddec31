import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { holidaysOf, isRestDay } from './holidays';

// The government's list the server's calculation is checked against too.
const listed = new Map(
  readFileSync(resolve(__dirname, '../../../tests/conformance/holidays/holidays.tsv'), 'utf8')
    .trim()
    .split('\n')
    .slice(1)
    .map((line) => line.split('\t') as [string, string]),
);

describe('holidaysOf', () => {
  it('reproduces every listed holiday of 1955–2027 and adds none', () => {
    const computed = new Map<string, string>();
    for (let y = 1955; y <= 2027; y++) for (const h of holidaysOf(y)) computed.set(h.date, h.name);
    expect(listed.size).toBe(1067);
    expect(computed).toEqual(listed);
  });
});

describe('isRestDay', () => {
  it.each([
    ['2026-12-28', false],
    ['2026-12-29', true],
    ['2027-01-03', true],
    ['2027-01-04', false],
    ['2027-01-11', true],
    ['2026-05-06', true],
  ])('%s → %s', (date, rest) => {
    expect(isRestDay(date)).toBe(rest);
  });
});
