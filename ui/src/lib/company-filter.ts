import type { Company, Suppression } from '../api/types';
import { industryText } from './company-industry';
import { companyWarnings } from './company-warnings';

export const kUnassigned = '未割当';
export const kLeadSources = ['マップ検索', '国税庁API', 'ニュース', 'CSV取込', '手入力'] as const;
export const kWarningChoices = ['警告なし', '営業お断り', '配信停止', '架電NG'] as const;

/** The company list's filters; null (or nothing selected) lets every company pass. */
export interface CompanyFilter {
  text: string;
  statuses: readonly string[];
  industry: string | null;
  source: string | null;
  owner: string | null;
  warning: string | null;
}

export const kNoFilter: CompanyFilter = { text: '', statuses: [], industry: null, source: null, owner: null, warning: null };

// Rows keep their object while unchanged across reloads, so their search text is built once.
const searchTexts = new WeakMap<Company, string>();

function searchTextOf(c: Company): string {
  let text = searchTexts.get(c);
  if (text === undefined) {
    text = c.name + c.address + c.industry + c.phones.join('');
    searchTexts.set(c, text);
  }
  return text;
}

function passesWarning(c: Company, suppressions: readonly Suppression[], choice: string): boolean {
  const w = companyWarnings(c, suppressions);
  switch (choice) {
    case '警告なし':
      return !w.salesRefusal && !w.unsubscribed && !w.callNg;
    case '営業お断り':
      return w.salesRefusal;
    case '配信停止':
      return w.unsubscribed;
    case '架電NG':
      return w.callNg;
    default:
      return true;
  }
}

/** The companies that pass every filter, in the order given. */
export function filterCompanies(
  companies: readonly Company[],
  suppressions: readonly Suppression[],
  f: CompanyFilter,
): Company[] {
  const statuses = f.statuses.length ? new Set(f.statuses) : null;
  return companies.filter(
    (c) =>
      (f.text === '' || searchTextOf(c).includes(f.text)) &&
      (statuses === null || statuses.has(c.status)) &&
      (f.industry === null || industryText(c.industry) === f.industry) &&
      (f.source === null || c.source === f.source) &&
      (f.owner === null || c.owner === (f.owner === kUnassigned ? '' : f.owner)) &&
      (f.warning === null || passesWarning(c, suppressions, f.warning)),
  );
}

/** The distinct industries as shown, in the order they first appear. */
export function industriesOf(companies: readonly Company[]): string[] {
  const seen = new Set<string>();
  for (const c of companies) seen.add(industryText(c.industry));
  return [...seen];
}
