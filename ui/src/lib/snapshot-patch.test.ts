import { describe, expect, it } from 'vitest';
import type { Snapshot } from '../api/types';
import { company, job, snapshot } from '../test/snapshot-fixture';
import { applyPatch, SnapshotDiffer } from './snapshot-patch';

const copy = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;

const start = snapshot({
  companies: [company({ id: 'a' }), company({ id: 'b' }), company({ id: 'c' })],
  jobs: [job({ id: 'j', status: '実行中', processed: 1 })],
});

// Each step changes the previous snapshot the way the server's answers change.
const steps: { name: string; change: (s: Snapshot) => void; touched: string[] }[] = [
  { name: 'nothing', change: () => {}, touched: [] },
  { name: 'one row changes', change: (s) => { s.companies[1]!.status = '商談中'; }, touched: ['companies'] },
  { name: 'a row is added at the top', change: (s) => { s.companies.unshift(company({ id: 'n' })); }, touched: ['companies'] },
  { name: 'a row is removed', change: (s) => { s.companies.splice(2, 1); }, touched: ['companies'] },
  { name: 'rows change places', change: (s) => { s.companies.reverse(); }, touched: ['companies'] },
  { name: 'a list empties', change: (s) => { s.jobs = []; }, touched: ['jobs'] },
  { name: 'the list fills again', change: (s) => { s.jobs = [job({ id: 'k' })]; }, touched: ['jobs'] },
  { name: 'a plain part changes', change: (s) => { s.setupDone = !s.setupDone; s.budget.monthlyJpy += 1; }, touched: ['setupDone', 'budget'] },
  { name: 'a nested field of a row', change: (s) => { s.companies[0]!.contacts.push({ id: 'k', companyId: 'n', name: '', department: '', title: '', phone: '', email: '', note: '', createdAt: '' }); }, touched: ['companies'] },
];

describe('snapshot patches', () => {
  it('each patched state equals a full reload and keeps the objects that did not change', () => {
    const differ = new SnapshotDiffer();
    expect(differ.diff(JSON.stringify(start))).not.toBeNull();
    let state = copy(start);
    const server = copy(start);
    for (const { name, change, touched } of steps) {
      change(server);
      const answer = copy(server);
      const patch = differ.diff(JSON.stringify(answer));
      expect(Object.keys(patch ?? {}).sort(), name).toEqual([...touched].sort());
      const next = patch ? applyPatch(state, patch) : state;
      expect(next, name).toEqual(answer);
      for (const key of Object.keys(state) as (keyof Snapshot)[]) {
        if (!touched.includes(key)) expect(next[key], `${name}: ${key}`).toBe(state[key]);
      }
      if (name === 'one row changes') {
        expect(next.companies[0]).toBe(state.companies[0]);
        expect(next.companies[1]).not.toBe(state.companies[1]);
      }
      state = next;
    }
  });

  it('sends only the rows that changed, also after priming with a text', () => {
    const differ = new SnapshotDiffer();
    differ.prime(JSON.stringify(start));
    expect(differ.diff(JSON.stringify(start))).toBeNull();
    const next = copy(start);
    next.companies[2]!.owner = '佐藤';
    const patch = differ.diff(JSON.stringify(next));
    expect(patch).toEqual({ companies: { ids: ['a', 'b', 'c'], rows: { c: next.companies[2] } } });
  });
});
