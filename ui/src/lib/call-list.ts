import type { Company, Suppression } from '../api/types';
import { companyWarnings } from './company-warnings';

export type CallWindow = 'today' | 'week' | 'uncalled';

/** The date (YYYY-MM-DD) `days` after the given one, as text. */
function addDays(date: string, days: number): string {
  const [y, m, d] = date.split('-').map(Number);
  const t = new Date(y!, m! - 1, d! + days);
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${t.getFullYear()}-${pad(t.getMonth() + 1)}-${pad(t.getDate())}`;
}

/** The companies due for a call, soonest first; those without a planned call come last. */
export function callListOf(
  companies: readonly Company[],
  suppressions: readonly Suppression[],
  options: { window: CallWindow; mineOnly: boolean; currentUser: string; today: string },
): Company[] {
  const weekEnd = addDays(options.today, 7);
  const due = (c: Company) => {
    const date = c.nextCallAt.slice(0, 10);
    switch (options.window) {
      case 'today':
        return c.nextCallAt !== '' && date <= options.today;
      case 'week':
        return c.nextCallAt !== '' && date <= weekEnd;
      case 'uncalled':
        return c.status === '未着手' && c.lastContactAt === '';
    }
  };
  const key = (c: Company) => c.nextCallAt || '9';
  return companies
    .filter(
      (c) =>
        c.phones.length > 0 &&
        !companyWarnings(c, suppressions).callNg &&
        (!options.mineOnly || c.owner === '' || c.owner === options.currentUser) &&
        due(c),
    )
    .sort((a, b) => (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0));
}

/** The numbers a call can be made to: the company's, then its contacts', each once. */
export function callNumbersOf(company: Pick<Company, 'phones' | 'contacts'>): string[] {
  const numbers = [...company.phones, ...company.contacts.map((c) => c.phone)].map((n) => n.trim());
  return [...new Set(numbers.filter((n) => n !== ''))];
}

/** Whole days a planned call is past its date; 0 for today or later. */
export function daysOverdue(nextCallAt: string, today: string): number {
  if (nextCallAt === '') return 0;
  const day = (text: string) => {
    const [y, m, d] = text.slice(0, 10).split('-').map(Number);
    return Date.UTC(y!, m! - 1, d!) / 86_400_000;
  };
  return Math.max(0, day(today) - day(nextCallAt));
}
