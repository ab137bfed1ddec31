// Filtering the activity history: prepared once per snapshot, applied on every keystroke.
import type { Activity } from '../../api/types';

export interface ActivityFilter {
  text: string;
  type: string | null;
  user: string | null;
}

export interface PreparedActivity {
  activity: Activity;
  company: string | undefined;
  /** Detail and company name in lower case, searched by the text filter. */
  haystack: string;
}

/** Newest first, each with its company's name and the text the search looks in. */
export function prepareActivities(
  activities: readonly Activity[],
  companies: readonly { id: string; name: string }[],
): PreparedActivity[] {
  const names = new Map(companies.map((c) => [c.id, c.name]));
  const rows = activities.map((activity) => {
    const company = activity.companyId ? names.get(activity.companyId) : undefined;
    return { activity, company, haystack: `${activity.detail}\n${company ?? ''}`.toLowerCase() };
  });
  // Stored times sort as text; a stable sort keeps the snapshot's order among equal times.
  return rows.sort((a, b) => (a.activity.at < b.activity.at ? 1 : a.activity.at > b.activity.at ? -1 : 0));
}

export function filterActivities(rows: readonly PreparedActivity[], filter: ActivityFilter): PreparedActivity[] {
  const needle = filter.text.trim().toLowerCase();
  if (needle === '' && !filter.type && !filter.user) return rows as PreparedActivity[];
  return rows.filter(
    (r) =>
      (!filter.type || r.activity.type === filter.type) &&
      (!filter.user || r.activity.user === filter.user) &&
      (needle === '' || r.haystack.includes(needle)),
  );
}
