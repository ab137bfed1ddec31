import { ApiError, apiJson } from '../api/client';
import { serverConnection } from '../api/connection';
import type { Snapshot } from '../api/types';
import { applyPatch } from '../lib/snapshot-patch';
import { reuseUnchanged } from '../lib/reuse-unchanged';
import type { LoadReply, LoadRequest } from './snapshot-protocol';

export type SnapshotUpdate = (previous: Snapshot | null) => Snapshot | null;

/**
 * Loads the snapshot. Resolves with a function that turns the previous state into the new one,
 * keeping the objects of rows that did not change (and the whole state when nothing changed), so
 * memoised rows do not render again. Where workers exist the loading runs in one.
 */
export function loadSnapshot(): Promise<SnapshotUpdate> {
  return typeof Worker === 'undefined' ? loadHere() : loadInWorker();
}

async function loadHere(): Promise<SnapshotUpdate> {
  const next = await apiJson<Snapshot>('/api/bootstrap');
  return (previous) => (previous ? reuseUnchanged(previous, next) : next);
}

let worker: Worker | undefined;
let nextId = 0;
const waiting = new Map<number, { resolve: (u: SnapshotUpdate) => void; reject: (e: ApiError) => void }>();

function snapshotWorker(): Worker {
  if (!worker) {
    worker = new Worker(new URL('./snapshot-worker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (event: MessageEvent<LoadReply>) => settle(event.data);
  }
  return worker;
}

async function loadInWorker(): Promise<SnapshotUpdate> {
  const connection = await serverConnection();
  const id = (nextId += 1);
  return new Promise<SnapshotUpdate>((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    const request: LoadRequest = { id, connection };
    snapshotWorker().postMessage(request);
  });
}

function settle(reply: LoadReply): void {
  const pending = waiting.get(reply.id);
  waiting.delete(reply.id);
  if (!pending) return;
  switch (reply.kind) {
    case 'error':
      pending.reject(new ApiError(reply.status, reply.message));
      return;
    case 'same':
      pending.resolve((previous) => previous);
      return;
    case 'full': {
      const snapshot = JSON.parse(reply.text) as Snapshot;
      pending.resolve(() => snapshot);
      return;
    }
    case 'patch':
      pending.resolve((previous) => (previous ? applyPatch(previous, reply.patch) : null));
  }
}
