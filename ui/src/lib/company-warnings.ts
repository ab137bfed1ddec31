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

/** The contact warnings of a company, as the server computes them before contacting it. */
export function companyWarnings(
  company: Pick<Company, 'name' | 'url' | 'emails' | 'phones' | 'salesRefusal' | 'unsubscribed' | 'callNg'>,
  suppressions: readonly Suppression[],
): CompanyWarnings {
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
