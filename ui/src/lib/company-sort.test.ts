import { describe, expect, it } from 'vitest';
import { company } from '../test/snapshot-fixture';
import { industryText } from './company-industry';
import { nextSort, sortCompanies, type CompanySort } from './company-sort';

const rows = [
  company({ id: 'a', name: 'いろは商事', status: '商談中', nextCallAt: '2025-06-03T10:00', createdAt: '2025-01-02T09:00' }),
  company({ id: 'b', name: 'あおば工業', status: '未着手', nextCallAt: '', createdAt: '2025-01-03T09:00' }),
  company({ id: 'c', name: 'うみ食品', status: '受注', nextCallAt: '2025-06-01T15:00', createdAt: '2025-01-01T09:00' }),
];

describe('sortCompanies', () => {
  it.each<{ sort: CompanySort | null; ids: string[] }>([
    { sort: null, ids: ['a', 'b', 'c'] },
    { sort: { key: 'name', descending: false }, ids: ['b', 'a', 'c'] },
    { sort: { key: 'status', descending: false }, ids: ['b', 'a', 'c'] },
    { sort: { key: 'status', descending: true }, ids: ['c', 'a', 'b'] },
    // No next call sorts last in both directions.
    { sort: { key: 'nextCallAt', descending: false }, ids: ['c', 'a', 'b'] },
    { sort: { key: 'nextCallAt', descending: true }, ids: ['a', 'c', 'b'] },
    { sort: { key: 'createdAt', descending: true }, ids: ['b', 'a', 'c'] },
  ])('$sort', ({ sort, ids }) => {
    expect(sortCompanies(rows, sort).map((c) => c.id)).toEqual(ids);
  });

  it('a header click goes ascending, descending, then back to the list order', () => {
    const first = nextSort(null, 'name');
    const second = nextSort(first, 'name');
    expect([first, second, nextSort(second, 'name'), nextSort(second, 'status')]).toEqual([
      { key: 'name', descending: false },
      { key: 'name', descending: true },
      null,
      { key: 'status', descending: false },
    ]);
  });
});

describe('industryText', () => {
  it.each([
    ['製造業', '製造業'],
    ['株式会社', '業種不明'],
    [' 合同会社 ', '業種不明'],
    ['一般社団法人', '業種不明'],
    ['', '業種不明'],
  ])('%s → %s', (industry, shown) => expect(industryText(industry)).toBe(shown));
});
