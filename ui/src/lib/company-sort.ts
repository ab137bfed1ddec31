// The company list's column sorting. Companies without the sorted value go last either way.
import type { Company } from '../api/types';
import { kCompanyStatuses } from './words';

export type SortKey = 'name' | 'status' | 'nextCallAt' | 'lastContactAt' | 'createdAt';
export interface CompanySort {
  key: SortKey;
  descending: boolean;
}

const kStatusRank = new Map<string, number>(kCompanyStatuses.map((s, i) => [s, i]));
const kCollator = new Intl.Collator('ja');

function compare(a: Company, b: Company, key: SortKey): number {
  switch (key) {
    case 'name':
      return kCollator.compare(a.name, b.name);
    case 'status':
      return (kStatusRank.get(a.status) ?? 99) - (kStatusRank.get(b.status) ?? 99);
    default:
      // Stored times compare as text.
      return a[key] < b[key] ? -1 : a[key] > b[key] ? 1 : 0;
  }
}

const isBlank = (c: Company, key: SortKey) => key !== 'name' && key !== 'status' && c[key] === '';

/** The rows in the chosen order; without a sort, as given. Equal rows keep their order. */
export function sortCompanies(rows: readonly Company[], sort: CompanySort | null): readonly Company[] {
  if (sort === null) return rows;
  const sign = sort.descending ? -1 : 1;
  return [...rows].sort((a, b) => {
    const blankA = isBlank(a, sort.key);
    const blankB = isBlank(b, sort.key);
    if (blankA || blankB) return Number(blankA) - Number(blankB);
    return sign * compare(a, b, sort.key);
  });
}

/** A click on a column header: ascending, then descending, then back to the list's own order. */
export function nextSort(current: CompanySort | null, key: SortKey): CompanySort | null {
  if (current?.key !== key) return { key, descending: false };
  return current.descending ? null : { key, descending: true };
}
