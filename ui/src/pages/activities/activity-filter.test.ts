import { describe, expect, it } from 'vitest';
import type { Activity } from '../../api/types';
import { filterActivities, prepareActivities } from './activity-filter';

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
