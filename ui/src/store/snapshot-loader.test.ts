import { afterEach, expect, it, vi } from 'vitest';
import { fakeFetch, json } from '../test/fake-fetch';
import { snapshot } from '../test/snapshot-fixture';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

function ThrowingWorker() {
  throw new Error('workers are not allowed here');
}

class FailingWorker {
  onerror: (() => void) | null = null;
  onmessage: unknown = null;
  postMessage() {
    setTimeout(() => this.onerror?.(), 0);
  }
  terminate() {}
}

it.each([
  ['cannot be created', ThrowingWorker],
  ['fails to run', FailingWorker],
])('a worker that %s leaves the loading to the page', async (_name, Fake) => {
  const answer = snapshot({ setupDone: false });
  const { calls } = fakeFetch(() => json(answer));
  vi.stubGlobal('Worker', Fake);
  const { loadSnapshot } = await import('./snapshot-loader');
  const update = await loadSnapshot();
  expect(update(null)).toEqual(answer);
  expect(calls).toHaveLength(1);
  expect((await loadSnapshot())(null)).toEqual(answer);
  expect(calls).toHaveLength(2);
});
