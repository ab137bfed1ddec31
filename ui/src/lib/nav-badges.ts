import type { Company, Job, Message, Suppression } from '../api/types';
import { companyWarnings } from './company-warnings';

export interface NavBadges {
  calls: number;
  mail: number;
  forms: number;
  collect: number;
}

/** Companies whose next call is due today or earlier and that may be called. */
export function dueCompanies(
  companies: readonly Company[],
  suppressions: readonly Suppression[],
  today: string,
): Company[] {
  return companies.filter(
    (c) =>
      c.nextCallAt !== '' &&
      c.nextCallAt.slice(0, 10) <= today &&
      !companyWarnings(c, suppressions).callNg,
  );
}

/** The counts of open work shown beside the navigation items. */
export function navBadges(
  snapshot: {
    companies: readonly Company[];
    suppressions: readonly Suppression[];
    messages: readonly Message[];
    jobs: readonly Job[];
  },
  today: string,
): NavBadges {
  let mail = 0;
  let forms = 0;
  for (const m of snapshot.messages) {
    if (m.status !== '下書き') continue;
    if (m.channel === 'email') mail += 1;
    else if (m.channel === 'form') forms += 1;
  }
  return {
    calls: dueCompanies(snapshot.companies, snapshot.suppressions, today).length,
    mail,
    forms,
    collect: snapshot.jobs.filter((j) => j.status === '実行中').length,
  };
}

/** This month's estimated usage cost in whole yen. */
export function monthCost(usage: readonly { month: string; jpy: number }[], month: string): number {
  return Math.round(usage.filter((u) => u.month === month).reduce((sum, u) => sum + u.jpy, 0));
}

/** Whether a snapshot shows a job that is waiting or running (the 3-second refresh runs). */
export function hasActiveJob(jobs: readonly Job[]): boolean {
  return jobs.some((j) => j.status === '実行中' || j.status === '待機中');
}
