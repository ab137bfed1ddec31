import { describe, expect, it } from 'vitest';
import { jsonParts } from './json-parts';

const tricky = {
  companies: [
    { id: 'a', name: '引用 "符" と \\ と {括弧} [配列]', tags: ['"', '\\', '\\"', '}{'] },
    { id: 'b', analysis: { summary: '改行\n入り', n: -1.5e3 }, callMemo: null },
  ],
  usage: [{ month: '2025-06', jpy: 1.25 }],
  empty: [],
  mixed: [{ id: 'x' }, 3],
  setupDone: false,
  count: 12,
  nothing: null,
  text: 'a,b}c]',
  nested: { rows: [{ id: 'in' }] },
};

describe('jsonParts', () => {
  // The server writes compact JSON; other spacing still splits, only without rows.
  it.each([
    ['compact', JSON.stringify(tricky), { companies: ['a', 'b'] }],
    ['indented', JSON.stringify(tricky, null, 2), {}],
  ])('%s text: every part parses back to its value; id-first lists become rows', (_name, text, expectedRows) => {
    const parts = jsonParts(text);
    expect(parts.map((p) => p.key)).toEqual(Object.keys(tricky));
    for (const part of parts) {
      expect(JSON.parse(part.text)).toEqual(tricky[part.key as keyof typeof tricky]);
    }
    const withRows = Object.fromEntries(parts.filter((p) => p.rows).map((p) => [p.key, p.rows!.map((r) => r.id)]));
    expect(withRows).toEqual(expectedRows);
    const rows = parts[0]!.rows ?? [];
    expect(rows.map((r) => JSON.parse(r.text))).toEqual(rows.length ? tricky.companies : []);
  });

  it.each([
    ['cut off in a string', JSON.stringify(tricky).slice(0, 40)],
    ['cut off after a value', '{"a":[1,2'],
    ['not an object', '[1]'],
    ['an HTML page', '<html></html>'],
    ['empty', ''],
  ])('%s: throws', (_name, text) => {
    expect(() => jsonParts(text)).toThrow();
  });

  it('an empty object has no parts', () => {
    expect(jsonParts(' { } ')).toEqual([]);
  });
});
