// The dashboard's figures, computed from the snapshot against the local clock.
import dayjs from 'dayjs';
import type { CallLog, Company, Job, Message, Suppression, UsageRow } from '../../api/types';
import { dueCompanies } from '../../lib/nav-badges';

const kMinute = 'YYYY-MM-DDTHH:mm';

export interface Clock {
  today: string;
  now: string;
  month: string;
}

export function clockOf(at: Date = new Date()): Clock {
  const d = dayjs(at);
  return { today: d.format('YYYY-MM-DD'), now: d.format(kMinute), month: d.format('YYYY-MM') };
}

const daysBefore = (now: string, days: number) => dayjs(now).subtract(days, 'day').format(kMinute);

export interface DashboardFigures {
  due: Company[];
  drafts: number;
  scheduled: Message[];
  sentToday: number;
  newCompanies: Company[];
  runningJobs: number;
  /** Unrounded: the budget bar compares the exact sum. */
  monthCost: number;
  callsLast7: number;
  appointmentsLast7: number;
  sentLast7: number;
  failed: number;
}

export function dashboardFigures(
  snapshot: {
    companies: readonly Company[];
    suppressions: readonly Suppression[];
    messages: readonly Message[];
    jobs: readonly Job[];
    callLogs: readonly CallLog[];
    usage: readonly UsageRow[];
  },
  clock: Clock,
): DashboardFigures {
  const due = dueCompanies(snapshot.companies, snapshot.suppressions, clock.today).sort((a, b) =>
    a.nextCallAt < b.nextCallAt ? -1 : a.nextCallAt > b.nextCallAt ? 1 : 0,
  );
  const threeDaysAgo = daysBefore(clock.now, 3);
  const weekAgo = daysBefore(clock.now, 7);
  const messages = snapshot.messages;
  const calls7 = snapshot.callLogs.filter((c) => c.at > weekAgo);
  return {
    due,
    drafts: messages.filter((m) => m.status === '下書き').length,
    scheduled: messages
      .filter((m) => m.status === '送信予約')
      .sort((a, b) => (a.scheduledAt < b.scheduledAt ? -1 : a.scheduledAt > b.scheduledAt ? 1 : 0)),
    sentToday: messages.filter((m) => m.sentAt !== '' && m.sentAt.slice(0, 10) === clock.today).length,
    newCompanies: snapshot.companies.filter((c) => c.createdAt > threeDaysAgo),
    runningJobs: snapshot.jobs.filter((j) => j.status === '実行中').length,
    monthCost: snapshot.usage.filter((u) => u.month === clock.month).reduce((sum, u) => sum + u.jpy, 0),
    callsLast7: calls7.length,
    appointmentsLast7: calls7.filter((c) => c.result === 'アポ獲得').length,
    sentLast7: messages.filter((m) => m.channel === 'email' && m.status === '送信済み' && m.sentAt >= weekAgo).length,
    failed: messages.filter((m) => m.status === '失敗').length,
  };
}

export interface BudgetBar {
  percent: number;
  /** Above the alert share of the budget. */
  alert: boolean;
  remaining: number;
}

/** The budget bar of this month's cost card. */
export function budgetBar(cost: number, budget: { monthlyJpy: number; alertPercent: number }): BudgetBar {
  const share = budget.monthlyJpy > 0 ? cost / budget.monthlyJpy : cost > 0 ? Infinity : 0;
  return {
    percent: Math.min(100, share * 100),
    alert: share > budget.alertPercent / 100,
    remaining: Math.round(Math.max(0, budget.monthlyJpy - cost)),
  };
}
