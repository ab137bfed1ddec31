// Monthly sums of the usage page.
import dayjs from 'dayjs';
import type { Company, UsageRow } from '../../api/types';

/** The months that have usage, newest first; only the current month when there is none. */
export function usageMonths(usage: readonly UsageRow[], current: string): string[] {
  const months = [...new Set(usage.map((u) => u.month))].sort().reverse();
  return months.length > 0 ? months : [current];
}

export const rowsOf = (usage: readonly UsageRow[], month: string) => usage.filter((u) => u.month === month);

export const sumJpy = (rows: readonly UsageRow[]) => rows.reduce((sum, r) => sum + r.jpy, 0);

export const sumByLabel = (rows: readonly UsageRow[], prefix: string) =>
  sumJpy(rows.filter((r) => r.service.startsWith(prefix)));

export const previousMonth = (month: string) => dayjs(`${month}-01`).subtract(1, 'month').format('YYYY-MM');

/** The average cost of the companies that cost anything, or 0. */
export function averageCompanyCost(companies: readonly Company[]): number {
  const paid = companies.filter((c) => c.apiCostJpy > 0);
  return paid.length ? paid.reduce((sum, c) => sum + c.apiCostJpy, 0) / paid.length : 0;
}

/** The share of the budget used, in percent; a budget of 0 with any cost counts as full. */
export function budgetShare(total: number, monthlyJpy: number): number {
  if (monthlyJpy > 0) return (total / monthlyJpy) * 100;
  return total > 0 ? 100 : 0;
}

export const thousands = (n: number) => n.toLocaleString('ja-JP');
