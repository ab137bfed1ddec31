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

const needleOf = (text: string) => text.trim().toLowerCase();

export function filterActivities(rows: readonly PreparedActivity[], filter: ActivityFilter): PreparedActivity[] {
  const needle = needleOf(filter.text);
  if (needle === '' && !filter.type && !filter.user) return rows as PreparedActivity[];
  return rows.filter(
    (r) =>
      (!filter.type || r.activity.type === filter.type) &&
      (!filter.user || r.activity.user === filter.user) &&
      (needle === '' || r.haystack.includes(needle)),
  );
}

/**
 * A filter that remembers its last answer. Typing mostly extends the search text, and every row
 * that contains the longer text also contains the shorter one, so the next answer is found among
 * the last one's rows instead of the whole history. Any other change starts from all rows.
 */
export function incrementalActivityFilter(): typeof filterActivities {
  let last: { rows: readonly PreparedActivity[]; filter: ActivityFilter; needle: string; result: PreparedActivity[] } | undefined;
  return (rows, filter) => {
    const needle = needleOf(filter.text);
    const narrows =
      last !== undefined &&
      last.rows === rows &&
      last.filter.type === filter.type &&
      last.filter.user === filter.user &&
      needle.startsWith(last.needle);
    let result: PreparedActivity[];
    if (narrows && needle === last!.needle) result = last!.result;
    else if (narrows) result = last!.result.filter((r) => r.haystack.includes(needle));
    else result = filterActivities(rows, filter);
    last = { rows, filter, needle, result };
    return result;
  };
}
