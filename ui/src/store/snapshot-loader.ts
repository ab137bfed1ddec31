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
export async function loadSnapshot(): Promise<SnapshotUpdate> {
  if (typeof Worker === 'undefined' || workerBroken) return loadHere();
  try {
    return await loadInWorker();
  } catch (error) {
    if (!(error instanceof WorkerFailure)) throw error;
    // A webview that cannot run the worker still gets its data, on the page's thread.
    workerBroken = true;
    return loadHere();
  }
}

class WorkerFailure extends Error {}
let workerBroken = false;

async function loadHere(): Promise<SnapshotUpdate> {
  const next = await apiJson<Snapshot>('/api/bootstrap');
  return (previous) => (previous ? reuseUnchanged(previous, next) : next);
}

let worker: Worker | undefined;
let nextId = 0;
const waiting = new Map<number, { resolve: (u: SnapshotUpdate) => void; reject: (e: Error) => void }>();

function snapshotWorker(): Worker {
  if (!worker) {
    try {
      worker = new Worker(new URL('./snapshot-worker.ts', import.meta.url), { type: 'module' });
    } catch (error) {
      throw new WorkerFailure(String(error));
    }
    worker.onmessage = (event: MessageEvent<LoadReply>) => settle(event.data);
    worker.onerror = () => {
      worker?.terminate();
      worker = undefined;
      for (const pending of waiting.values()) pending.reject(new WorkerFailure('snapshot worker failed'));
      waiting.clear();
    };
  }
  return worker;
}

async function loadInWorker(): Promise<SnapshotUpdate> {
  const connection = await serverConnection();
  const id = (nextId += 1);
  const target = snapshotWorker();
  return new Promise<SnapshotUpdate>((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    const request: LoadRequest = { id, connection };
    target.postMessage(request);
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
      let snapshot: Snapshot;
      try {
        snapshot = JSON.parse(reply.text) as Snapshot;
      } catch {
        pending.reject(new ApiError(200, 'エラーが発生しました（HTTP 200）'));
        return;
      }
      pending.resolve(() => snapshot);
      return;
    }
    case 'patch':
      pending.resolve((previous) => (previous ? applyPatch(previous, reply.patch) : null));
  }
}
