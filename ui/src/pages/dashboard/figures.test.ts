import { describe, expect, it } from 'vitest';
import { company, message, snapshot } from '../../test/snapshot-fixture';
import { budgetBar, clockOf, dashboardFigures } from './figures';

const clock = clockOf(new Date(2025, 5, 10, 12, 0)); // 2025-06-10 12:00 local

describe('budget bar', () => {
  it.each([
    { cost: 2500, alert: true, remaining: 500 },
    { cost: 3200, alert: true, remaining: 0 },
    { cost: 2400, alert: false, remaining: 600 },
    { cost: 0, alert: false, remaining: 3000 },
  ])('3000 yen budget, alert at 80 %, cost $cost', ({ cost, alert, remaining }) => {
    const bar = budgetBar(cost, { monthlyJpy: 3000, alertPercent: 80 });
    expect(bar).toMatchObject({ alert, remaining });
    expect(bar.percent).toBeLessThanOrEqual(100);
  });

  it('a budget of 0 yen is used up by any cost and does not divide by zero', () => {
    expect(budgetBar(5, { monthlyJpy: 0, alertPercent: 80 })).toEqual({ percent: 100, alert: true, remaining: 0 });
    expect(budgetBar(0, { monthlyJpy: 0, alertPercent: 80 })).toMatchObject({ percent: 0, alert: false });
  });
});

describe('dashboard figures', () => {
  it('counts new leads over whole 24-hour days: 71 hours ago is new, 73 is not', () => {
    const companies = [
      company({ id: 'new', createdAt: '2025-06-07T13:00' }),
      company({ id: 'old', createdAt: '2025-06-07T11:00' }),
    ];
    expect(dashboardFigures(snapshot({ companies }), clock).newCompanies.map((c) => c.id)).toEqual(['new']);
  });

  it('lists due companies earliest first, without 架電NG ones and without later days', () => {
    const companies = [
      company({ id: 'late', nextCallAt: '2025-06-10T15:00' }),
      company({ id: 'overdue', nextCallAt: '2025-06-01T09:00' }),
      company({ id: 'tomorrow', nextCallAt: '2025-06-11T09:00' }),
      company({ id: 'ng', nextCallAt: '2025-06-10T09:00', callNg: true }),
    ];
    expect(dashboardFigures(snapshot({ companies }), clock).due.map((c) => c.id)).toEqual(['overdue', 'late']);
  });

  it('counts drafts, scheduled, sent and failed messages against today and the last 7 days', () => {
    const messages = [
      message({ id: 'd1', status: '下書き' }),
      message({ id: 'd2', status: '下書き', channel: 'form' }),
      message({ id: 's2', status: '送信予約', scheduledAt: '2025-06-12T09:00' }),
      message({ id: 's1', status: '送信予約', scheduledAt: '2025-06-11T09:00' }),
      message({ id: 't1', status: '送信済み', sentAt: '2025-06-10T09:00' }),
      message({ id: 't2', status: '送信済み', channel: 'form', sentAt: '2025-06-10T10:00' }),
      message({ id: 'w1', status: '送信済み', sentAt: '2025-06-03T12:00' }),
      message({ id: 'w2', status: '送信済み', sentAt: '2025-06-03T11:59' }),
      message({ id: 'f1', status: '失敗', sentAt: '2025-06-09T09:00' }),
    ];
    const f = dashboardFigures(snapshot({ messages }), clock);
    expect(f.drafts).toBe(2);
    expect(f.scheduled.map((m) => m.id)).toEqual(['s1', 's2']);
    expect(f.sentToday).toBe(2);
    expect(f.sentLast7).toBe(2); // t1 and w1 (exactly 7 days ago); t2 is a form, w2 one minute too early
    expect(f.failed).toBe(1);
  });

  it("sums this month's usage only", () => {
    const usage = [
      { month: '2025-06', service: 'Gemini 入力', calls: 1, units: 1, unit: '', jpy: 1000.4 },
      { month: '2025-06', service: 'Serper 検索', calls: 1, units: 1, unit: '', jpy: 1500.2 },
      { month: '2025-05', service: 'Serper 検索', calls: 1, units: 1, unit: '', jpy: 900 },
    ];
    expect(dashboardFigures(snapshot({ usage }), clock).monthCost).toBeCloseTo(2500.6, 6);
  });
});
