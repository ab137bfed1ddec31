// The report's preset periods and the rule for a period the server accepts.
import dayjs from 'dayjs';

export const kCustomPeriod = '期間を指定';
export const kPeriodLabels = ['今月', '先月', '直近7日', '直近30日', '今年', kCustomPeriod] as const;

const kDay = 'YYYY-MM-DD';
const kMaxDaysApart = 366;

/** Start and end of a preset period, given today as YYYY-MM-DD; nothing for the custom one. */
export function periodDates(label: string, today: string): { start: string; end: string } | undefined {
  const d = dayjs(today);
  switch (label) {
    case '今月':
      return { start: d.startOf('month').format(kDay), end: today };
    case '先月': {
      const last = d.subtract(1, 'month');
      return { start: last.startOf('month').format(kDay), end: last.endOf('month').format(kDay) };
    }
    case '直近7日':
      return { start: d.subtract(6, 'day').format(kDay), end: today };
    case '直近30日':
      return { start: d.subtract(29, 'day').format(kDay), end: today };
    case '今年':
      return { start: d.startOf('year').format(kDay), end: today };
    default:
      return undefined;
  }
}

const kDate = /^\d{4}-\d{2}-\d{2}$/;

/** A calendar date written as YYYY-MM-DD (2025-02-30 is not one). */
function isDate(text: string): boolean {
  if (!kDate.test(text)) return false;
  const time = Date.parse(text);
  return Number.isFinite(time) && new Date(time).toISOString().slice(0, 10) === text;
}

/** Both dates set, the start not after the end, and at most 366 days between them. */
export function periodValid(start: string, end: string): boolean {
  if (!isDate(start) || !isDate(end)) return false;
  if (start > end) return false;
  // Plain dates parse as UTC midnight, so the difference is whole days.
  return (Date.parse(end) - Date.parse(start)) / 86_400_000 <= kMaxDaysApart;
}
