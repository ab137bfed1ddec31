import { apiJson } from '../api/client';
import type { Snapshot } from '../api/types';
import { reuseUnchanged } from '../lib/reuse-unchanged';

/**
 * Loads the snapshot. Resolves with a function that turns the previous state into the new one,
 * keeping the objects of rows that did not change so memoised rows do not render again.
 */
export async function loadSnapshot(): Promise<(previous: Snapshot | null) => Snapshot> {
  const next = await apiJson<Snapshot>('/api/bootstrap');
  return (previous) => (previous ? reuseUnchanged(previous, next) : next);
}
