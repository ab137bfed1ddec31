import { describe, expect, it } from 'vitest';
import { company } from '../../test/snapshot-fixture';
import { averageCompanyCost, budgetShare, previousMonth, usageMonths } from './usage-figures';

const row = (month: string) => ({ month, service: 'Serper 検索', calls: 1, units: 1, unit: 'クレジット', jpy: 1 });

describe('usage figures', () => {
  it('offers the months with usage, newest first, or only the current month', () => {
    expect(usageMonths([row('2025-04'), row('2025-06'), row('2025-04')], '2025-07')).toEqual(['2025-06', '2025-04']);
    expect(usageMonths([], '2025-07')).toEqual(['2025-07']);
  });

  it.each([
    ['2025-01', '2024-12'],
    ['2025-03', '2025-02'],
  ])('the month before %s is %s', (month, previous) => {
    expect(previousMonth(month)).toBe(previous);
  });

  it('averages only the companies that cost anything', () => {
    const companies = [company({ apiCostJpy: 1 }), company({ apiCostJpy: 2.5 }), company({ apiCostJpy: 0 })];
    expect(averageCompanyCost(companies)).toBe(1.75);
    expect(averageCompanyCost([company()])).toBe(0);
  });

  it.each([
    [800, 1000, 80],
    [0, 0, 0],
    [5, 0, 100],
  ])('%d yen of a %d yen budget is %d %%', (total, budget, share) => {
    expect(budgetShare(total, budget)).toBe(share);
  });
});
