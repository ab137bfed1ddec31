import { describe, expect, it } from 'vitest';
import { company, suppression } from '../test/snapshot-fixture';
import { callListOf, callNumbersOf, daysOverdue, type CallWindow } from './call-list';

const today = '2025-06-10';
const phones = ['078-000-0000'];
const companies = [
  company({ id: 'later', phones, nextCallAt: '2025-06-15T10:00' }),
  company({ id: 'overdue', phones, nextCallAt: '2025-06-01T09:00', status: 'アプローチ中', lastContactAt: '2025-05-30T10:00' }),
  company({ id: 'today', phones, nextCallAt: '2025-06-10T15:00', owner: '田中' }),
  company({ id: 'fresh', phones }),
  company({ id: 'fresh-due', phones, nextCallAt: '2025-06-10T09:00' }),
  company({ id: 'far', phones, nextCallAt: '2025-06-18T09:00' }),
  company({ id: 'no-phone', nextCallAt: '2025-06-01T09:00' }),
  company({ id: 'ng', phones, nextCallAt: '2025-06-01T09:00', callNg: true }),
  company({ id: 'ng-number', phones: ['06-999'], nextCallAt: '2025-06-01T09:00' }),
];
const suppressions = [suppression({ kind: '電話番号', value: '06-999' })];

describe('callListOf', () => {
  it.each<{ window: CallWindow; mineOnly?: boolean; ids: string[] }>([
    { window: 'today', ids: ['overdue', 'fresh-due', 'today'] },
    { window: 'week', ids: ['overdue', 'fresh-due', 'today', 'later'] },
    { window: 'today', mineOnly: true, ids: ['overdue', 'fresh-due'] },
    // Never called: planned ones first, the one without a plan last.
    { window: 'uncalled', ids: ['fresh-due', 'today', 'later', 'far', 'fresh'] },
  ])('$window (mine only: $mineOnly)', ({ window, mineOnly = false, ids }) => {
    const list = callListOf(companies, suppressions, { window, mineOnly, currentUser: '佐藤', today });
    expect(list.map((c) => c.id)).toEqual(ids);
  });
});

it('callNumbersOf offers each number once, the company first, without blanks', () => {
  const contacts = [
    { id: 'p1', companyId: 'c1', name: '山田', department: '', title: '', phone: '078-111', email: '', note: '', createdAt: '' },
    { id: 'p2', companyId: 'c1', name: '鈴木', department: '', title: '', phone: '090-222', email: '', note: '', createdAt: '' },
    { id: 'p3', companyId: 'c1', name: '佐藤', department: '', title: '', phone: '', email: '', note: '', createdAt: '' },
  ];
  expect(callNumbersOf({ phones: ['078-111', '078-111', ''], contacts })).toEqual(['078-111', '090-222']);
});

describe('daysOverdue', () => {
  it.each([
    ['2025-12-14T15:00', '2025-12-18', 4],
    ['2025-12-18T09:00', '2025-12-18', 0],
    ['2025-12-20T09:00', '2025-12-18', 0],
    ['2025-02-27T10:00', '2025-03-02', 3],
    ['', '2025-12-18', 0],
  ])('%s on %s: %i', (at, today, days) => expect(daysOverdue(at, today)).toBe(days));
});
