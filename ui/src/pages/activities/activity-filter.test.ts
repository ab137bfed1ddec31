import { describe, expect, it } from 'vitest';
import type { Activity } from '../../api/types';
import { filterActivities, incrementalActivityFilter, prepareActivities } from './activity-filter';

const activity = (over: Partial<Activity>): Activity => ({
  id: 'a', companyId: null, at: '2025-01-01T09:00', user: '山田', type: 'メモ', detail: '', ...over,
});

const rows = prepareActivities(
  [
    activity({ id: 'old', at: '2025-01-01T09:00', companyId: 'c1', detail: '電話した', type: '架電' }),
    activity({ id: 'new', at: '2025-01-03T09:00', detail: 'Kobe 物流へ送信', type: 'メール送信' }),
    activity({ id: 'sys', at: '2025-01-02T09:00', user: 'システム', detail: '収集を完了', type: '収集' }),
  ],
  [{ id: 'c1', name: '神戸運送株式会社' }],
);
const ids = (filter: Partial<Parameters<typeof filterActivities>[1]>) =>
  filterActivities(rows, { text: '', type: null, user: null, ...filter }).map((r) => r.activity.id);

describe('activity filter', () => {
  it('shows everything newest first without a filter', () => {
    expect(ids({})).toEqual(['new', 'sys', 'old']);
  });

  it.each([
    [{ text: '神戸運送' }, ['old']], // the company's name, not in the detail
    [{ text: 'kobe' }, ['new']], // case does not matter
    [{ text: '  送信 ' }, ['new']],
    [{ type: '収集' }, ['sys']],
    [{ user: 'システム' }, ['sys']],
    [{ user: '山田', text: '電話' }, ['old']],
    [{ text: '該当なし' }, []],
  ])('%j keeps %j', (filter, expected) => {
    expect(ids(filter)).toEqual(expected);
  });
});

describe('incremental activity filter', () => {
  const more = prepareActivities(
    [activity({ id: 'extra', at: '2025-01-04T09:00', detail: '神戸運送へ電話した' })],
    [],
  );
  const f = (text: string, over: Partial<Parameters<typeof filterActivities>[1]> = {}) => ({ text, type: null, user: null, ...over });

  // Each sequence runs on one filter; after every step it must answer what a fresh scan answers.
  it.each([
    ['typing on', [f('電'), f('電話'), f('電話し'), f('電話した')]],
    ['deleting back', [f('電話した'), f('電話'), f('')]],
    ['a text that does not extend the last one', [f('電話'), f('送信')]],
    ['blanks and case around the same text', [f('kob'), f(' KOBE'), f('kobe ')]],
    ['a type chosen, then the text extended', [f('電', { type: '架電' }), f('電話', { type: '架電' }), f('電話', { type: null })]],
    ['a user chosen, then the text extended', [f('', { user: 'システム' }), f('収', { user: 'システム' }), f('収集', { user: '山田' })]],
  ])('%s', (_, steps) => {
    const filter = incrementalActivityFilter();
    for (const step of steps) expect(filter(rows, step)).toEqual(filterActivities(rows, step));
  });

  it('starts again from all rows when the snapshot changes', () => {
    const filter = incrementalActivityFilter();
    expect(filter(rows, f('神戸'))).toHaveLength(1);
    expect(filter(more, f('神戸運')).map((r) => r.activity.id)).toEqual(['extra']);
  });
});
