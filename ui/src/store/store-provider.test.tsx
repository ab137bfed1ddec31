import { act, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeFetch, json, path } from '../test/fake-fetch';
import { renderApp } from '../test/render-app';
import { job, snapshot } from '../test/snapshot-fixture';
import { kStartupFailed } from './startup-screen';
import { useStore } from './store-context';

afterEach(() => vi.useRealTimers());

const metaCalls = (calls: { url: string }[]) => calls.filter((c) => c.url.endsWith('/api/meta')).length;

describe('start-up', () => {
  it('shows the spinner until the server answers on the 10th try, then the dashboard', async () => {
    let tries = 0;
    const { calls } = fakeFetch((call) => {
      if (path(call) === '/api/meta') {
        tries += 1;
        return tries < 10 ? Promise.reject(new TypeError('down')) : json({ app: 'Kovanta' });
      }
      return json(snapshot());
    });
    renderApp();
    expect(screen.getByText('起動しています…')).toBeInTheDocument();
    expect(await screen.findByRole('heading', { name: 'ダッシュボード' })).toBeInTheDocument();
    expect(screen.queryByText('起動しています…')).not.toBeInTheDocument();
    await new Promise((r) => setTimeout(r, 20));
    expect(metaCalls(calls)).toBe(10);
    expect(calls.filter((c) => path(c) === '/api/bootstrap')).toHaveLength(1);
  });

  it('replaces the spinner by the failure text after 60 misses (error answers count)', async () => {
    const { calls } = fakeFetch(() => json({ detail: 'x' }, 503));
    renderApp();
    expect(await screen.findByText(kStartupFailed)).toBeInTheDocument();
    expect(metaCalls(calls)).toBe(60);
    expect(screen.queryByText('起動しています…')).not.toBeInTheDocument();
  });

  it('a first snapshot that fails keeps the spinner and says why', async () => {
    const { calls } = fakeFetch((call) =>
      path(call) === '/api/meta' ? json({}) : new Response('<html>', { status: 500 }),
    );
    const { notices } = renderApp();
    await waitFor(() => expect(notices).toHaveLength(1));
    expect(notices[0]).toEqual({ color: 'red', title: 'データを取得できません', message: 'エラーが発生しました（HTTP 500）' });
    expect(screen.getByText('起動しています…')).toBeInTheDocument();
    await new Promise((r) => setTimeout(r, 20));
    expect(calls).toHaveLength(2);
  });
});

describe('job refresh', () => {
  it('reloads every 3 seconds while a job waits or runs, and stops with the first snapshot without one', async () => {
    vi.useFakeTimers();
    const answers = [
      snapshot({ jobs: [job({ status: '待機中' })] }),
      snapshot({ jobs: [job({ status: '実行中' })] }),
      snapshot({ jobs: [job({ status: '完了' })] }),
    ];
    const { calls } = fakeFetch(() => json(answers.shift() ?? snapshot()));
    renderApp({ initial: snapshot({ jobs: [job({ status: '待機中' })] }) });
    const bootstraps = () => calls.filter((c) => path(c) === '/api/bootstrap').length;
    await act(() => vi.advanceTimersByTimeAsync(2900));
    expect(bootstraps()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(bootstraps()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(6000));
    expect(bootstraps()).toBe(3);
    await act(() => vi.advanceTimersByTimeAsync(9000));
    expect(bootstraps()).toBe(3);
  });

  it('a failing refresh keeps the previous state and says why', async () => {
    vi.useFakeTimers();
    fakeFetch(() => Promise.reject(new TypeError('down')));
    const { notices } = renderApp({ initial: snapshot({ jobs: [job({ status: '実行中' })] }) });
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(notices[0]).toMatchObject({ title: 'データを取得できません' });
    expect(screen.getByRole('heading', { name: 'ダッシュボード' })).toBeInTheDocument();
  });
});

it('useStore outside the provider names the mistake', () => {
  const Lost = () => <>{useStore().currentUser}</>;
  vi.spyOn(console, 'error').mockImplementation(() => {});
  expect(() => render(<Lost />)).toThrow('StoreProvider の外で useStore が呼ばれました');
});
