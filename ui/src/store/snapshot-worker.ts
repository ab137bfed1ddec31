/// <reference lib="webworker" />
// Loads snapshots off the page's thread: fetching, parsing tens of megabytes and comparing them
// with the last one happen here, and the page receives only what changed.
import { ApiError, apiFetchWith, kNoAnswerMessage } from '../api/client';
import type { ServerConnection } from '../api/connection';
import { SnapshotDiffer } from '../lib/snapshot-patch';
import type { LoadReply, LoadRequest } from './snapshot-protocol';

const scope = self as unknown as DedicatedWorkerGlobalScope;
const differ = new SnapshotDiffer();
let lastText = '';
let lastTag = '';
let queue = Promise.resolve();

scope.onmessage = (event: MessageEvent<LoadRequest>) => {
  const { id, connection } = event.data;
  // One load at a time, so the page applies the patches in the order they were computed.
  queue = queue.then(() => load(id, connection));
};

async function load(id: number, connection: ServerConnection): Promise<void> {
  let reply: LoadReply;
  try {
    // The server answers 304 while nothing was committed since the copy this worker holds.
    const headers: Record<string, string> = lastTag ? { 'If-None-Match': lastTag } : {};
    const answer = await apiFetchWith(connection, '/api/bootstrap', { headers, cache: 'no-store' });
    if (answer.status === 304) {
      scope.postMessage({ id, kind: 'same' } satisfies LoadReply);
      return;
    }
    const text = await answer.text().catch(() => {
      // The connection broke off inside the answer (the server stopped while sending).
      throw new ApiError(0, kNoAnswerMessage);
    });
    const tag = answer.headers.get('ETag') ?? '';
    if (text === lastText) {
      reply = { id, kind: 'same' };
    } else if (lastText === '') {
      compare(() => differ.prime(text), answer.status);
      reply = { id, kind: 'full', text };
      lastText = text;
    } else {
      const patch = compare(() => differ.diff(text), answer.status);
      reply = patch ? { id, kind: 'patch', patch } : { id, kind: 'same' };
      lastText = text;
    }
    lastTag = tag;
  } catch (error) {
    const status = error instanceof ApiError ? error.status : 0;
    const message = error instanceof Error ? error.message : String(error);
    reply = { id, kind: 'error', status, message };
  }
  scope.postMessage(reply);
}

function compare<T>(run: () => T, status: number): T {
  try {
    return run();
  } catch {
    // A cut-off or malformed answer: the page keeps what it has.
    throw new ApiError(status, `エラーが発生しました（HTTP ${status}）`);
  }
}
