import { describe, expect, it } from 'vitest';
import { company, job, message, snapshot, suppression } from '../test/snapshot-fixture';
import { hasActiveJob, monthCost, navBadges } from './nav-badges';

const today = '2025-06-10';

function badges(over: Parameters<typeof snapshot>[0]) {
  return navBadges(snapshot(over), today);
}

describe('navBadges', () => {
  it('counts drafts per channel, not other statuses', () => {
    const messages = [
      message({ id: 'a' }),
      message({ id: 'b' }),
      message({ id: 'c', channel: 'form' }),
      message({ id: 'd', status: '送信予約' }),
      message({ id: 'e', channel: 'form', status: '送信済み' }),
    ];
    expect(badges({ messages })).toMatchObject({ mail: 2, forms: 1 });
  });

  it.each([
    { name: 'due earlier today', at: '2025-06-10T08:00', counted: 1 },
    { name: 'due later today', at: '2025-06-10T23:59', counted: 1 },
    { name: 'overdue', at: '2025-05-01T10:00', counted: 1 },
    { name: 'tomorrow', at: '2025-06-11T00:00', counted: 0 },
    { name: 'no next call', at: '', counted: 0 },
  ])('call list: $name', ({ at, counted }) => {
    expect(badges({ companies: [company({ nextCallAt: at })] }).calls).toBe(counted);
  });

  it('call list leaves out companies that may not be called', () => {
    const companies = [
      company({ id: 'a', nextCallAt: '2025-06-10T09:00', phones: ['078-1'] }),
      company({ id: 'b', nextCallAt: '2025-06-10T09:00', callNg: true }),
      company({ id: 'c', nextCallAt: '2025-06-10T09:00' }),
    ];
    const suppressions = [suppression({ kind: '電話番号', value: '078-1' })];
    expect(badges({ companies, suppressions }).calls).toBe(1);
  });

  it('twelve companies due today count 12', () => {
    const companies = Array.from({ length: 12 }, (_, i) => company({ id: `c${i}`, nextCallAt: `${today}T10:00` }));
    expect(badges({ companies }).calls).toBe(12);
  });

  it('lead collection counts running jobs only', () => {
    const jobs = [job({ id: 'a', status: '実行中' }), job({ id: 'b', status: '待機中' }), job({ id: 'c' })];
    expect(badges({ jobs }).collect).toBe(1);
    expect(hasActiveJob(jobs)).toBe(true);
    expect(hasActiveJob([job({ status: '完了' }), job({ status: '停止' })])).toBe(false);
  });
});

describe('monthCost', () => {
  it('sums the month and rounds to whole yen', () => {
    const usage = [
      { month: '2025-06', jpy: 10.4 },
      { month: '2025-06', jpy: 0.35 },
      { month: '2025-05', jpy: 999 },
    ];
    expect(monthCost(usage, '2025-06')).toBe(11);
    expect(monthCost([], '2025-06')).toBe(0);
  });
});
