import { describe, expect, it } from 'vitest';
import { kFullWidthAlphanumeric, kTerms } from './terms';

// Every source file of the interface but the tests and the word list itself.
const sources = import.meta.glob(['../**/*.{ts,tsx}', '!../**/*.test.{ts,tsx}', '!./terms.ts', '!../test/**'], {
  query: '?raw',
  import: 'default',
  eager: true,
}) as Record<string, string>;

/** "file:line: text" of each line that contains `found`. */
function linesWith(found: (line: string) => boolean): string[] {
  return Object.entries(sources).flatMap(([file, text]) =>
    text.split('\n').flatMap((line, i) => (found(line) ? [`${file}:${i + 1}: ${line.trim()}`] : [])),
  );
}

describe('word list', () => {
  it('reads the screens', () => expect(Object.keys(sources).length).toBeGreaterThan(50));

  it.each(kTerms.map((t) => [t.use, t.avoid] as const))('「%s」 is the only spelling', (_, avoid) => {
    expect(linesWith((line) => avoid.some((word) => line.includes(word)))).toEqual([]);
  });

  it('letters and digits are half-width', () => {
    expect(linesWith((line) => kFullWidthAlphanumeric.test(line))).toEqual([]);
  });
});
