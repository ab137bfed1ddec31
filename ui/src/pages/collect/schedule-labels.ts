// How a schedule's timing and conditions read in the schedule list and dialog.
import { kNewsPeriods, kSources, kWeekdays } from './collect-words';

export function timingLabel(schedule: { frequency: string; weekday: number; time: string }): string {
  const day = schedule.frequency === 'weekly' ? `毎週${kWeekdays[schedule.weekday] ?? ''}曜` : '毎日';
  return `${day} ${schedule.time}`;
}

const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : [];
const numberOr = (value: unknown, fallback: number) => (typeof value === 'number' ? value : fallback);
const textOr = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);

export function periodLabel(period: unknown): string {
  return kNewsPeriods.find((p) => p.value === period)?.label ?? '過去1週間';
}

export function conditionLabel(source: string, params: Record<string, unknown>): string {
  if (source === kSources.places) {
    return `${texts(params.keywords).join('・')} × ${texts(params.areas).length}地域 × ${numberOr(params.pages, 1)}ページ`;
  }
  if (source === kSources.news) {
    return `${texts(params.areas).join('・')} / ${texts(params.events).join('・')} / ${periodLabel(params.period)}`;
  }
  return `${textOr(params.prefecture, '')} / ${texts(params.triggers).join('・')} / 過去${numberOr(params.days, 7)}日`;
}

/** The name the schedule dialog suggests. */
export function scheduleName(source: string, params: Record<string, unknown>): string {
  if (source === kSources.places) {
    return `${texts(params.keywords).join('・')}（${texts(params.areas).length}地域）`;
  }
  if (source === kSources.news) return `${texts(params.areas).join('・')}の移転・新拠点ニュース`;
  return `${textOr(params.prefecture, '')}の新規設立・移転`;
}
