import { describe, expect, it } from 'vitest';
import { company, snapshot } from '../test/snapshot-fixture';
import { reuseUnchanged } from './reuse-unchanged';

const fresh = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;

describe('reuseUnchanged', () => {
  const before = snapshot({
    companies: [company({ id: 'a' }), company({ id: 'b', contacts: [] }), company({ id: 'c' })],
  });

  it('an identical answer keeps the previous state object', () => {
    expect(reuseUnchanged(before, fresh(before))).toBe(before);
  });

  it('equals the new answer by value and keeps the rows that did not change', () => {
    const next = fresh(before);
    next.companies[1]!.status = '商談中';
    next.companies.unshift(company({ id: 'new' }));
    next.companies.pop();
    const merged = reuseUnchanged(before, next);
    expect(merged).toEqual(next);
    expect(merged.companies[1]).toBe(before.companies[0]);
    expect(merged.companies[2]).not.toBe(before.companies[1]);
    expect(merged.companies[2]!.contacts).toBe(before.companies[1]!.contacts);
    expect(merged.rules).toBe(before.rules);
  });

  it('a key that appears or disappears changes the object', () => {
    const next = fresh(before) as unknown as Record<string, unknown>;
    delete next.usage;
    next.extra = 1;
    const merged = reuseUnchanged(before as unknown as Record<string, unknown>, next);
    expect(merged).toEqual(next);
    expect(merged).not.toBe(before);
  });
});
