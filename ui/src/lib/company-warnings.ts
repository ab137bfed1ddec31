import type { Company, Suppression } from '../api/types';

export interface CompanyWarnings {
  salesRefusal: boolean;
  unsubscribed: boolean;
  callNg: boolean;
  canSend: boolean;
}

/** The host of a company's site in lower case without "www.", or "" when there is none. */
export function hostOf(url: string): string {
  if (!url) return '';
  try {
    const host = new URL(url).hostname.toLowerCase();
    return host.startsWith('www.') ? host.slice(4) : host;
  } catch {
    return '';
  }
}

type WarnedCompany = Pick<Company, 'name' | 'url' | 'emails' | 'phones' | 'salesRefusal' | 'unsubscribed' | 'callNg'>;

// Snapshots are never changed in place and a reload keeps the objects of unchanged rows and lists,
// so an answer stays valid for as long as both objects live. The navigation badges, the list
// filters and every visible row ask for the same companies again and again.
const answers = new WeakMap<readonly Suppression[], WeakMap<WarnedCompany, CompanyWarnings>>();

/** The contact warnings of a company, as the server computes them before contacting it. */
export function companyWarnings(company: WarnedCompany, suppressions: readonly Suppression[]): CompanyWarnings {
  let known = answers.get(suppressions);
  if (!known) answers.set(suppressions, (known = new WeakMap()));
  let answer = known.get(company);
  if (!answer) known.set(company, (answer = computeWarnings(company, suppressions)));
  return answer;
}

function computeWarnings(company: WarnedCompany, suppressions: readonly Suppression[]): CompanyWarnings {
  const host = hostOf(company.url);
  const addresses = company.emails.map((e) => e.toLowerCase());
  const domains = addresses.filter((a) => a.includes('@')).map((a) => a.slice(a.lastIndexOf('@') + 1));
  let suppressed = false;
  let numberNg = false;
  for (const s of suppressions) {
    if (s.kind === '企業' && s.value === company.name) suppressed = true;
    else if (s.kind === 'ドメイン' && matchesDomain(s.value.toLowerCase(), host, domains)) suppressed = true;
    else if (s.kind === 'メールアドレス' && addresses.includes(s.value.toLowerCase())) suppressed = true;
    else if (s.kind === '電話番号' && company.phones.includes(s.value)) numberNg = true;
  }
  const salesRefusal = company.salesRefusal !== '';
  const unsubscribed = company.unsubscribed || suppressed;
  return {
    salesRefusal,
    unsubscribed,
    callNg: company.callNg || numberNg,
    canSend: !salesRefusal && !unsubscribed,
  };
}

function matchesDomain(value: string, host: string, domains: readonly string[]): boolean {
  return value !== '' && (value === host || domains.includes(value));
}
