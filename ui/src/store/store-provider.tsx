import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { apiJson } from '../api/client';
import type { Snapshot } from '../api/types';
import { hasActiveJob } from '../lib/nav-badges';
import { createActions, messageOf } from './actions';
import { showNotice, type Notify } from './notify';
import { sleep, startOnce, waitForServer } from './startup';
import { StartupScreen } from './startup-screen';
import { StoreContext, type Store } from './store-context';
import { loadSnapshot } from './snapshot-loader';

export const kJobRefreshMs = 3000;

interface Props {
  children: ReactNode;
  /** A snapshot to start from instead of waiting for the server (tests). */
  initial?: Snapshot;
  notify?: Notify;
  pause?: (ms: number) => Promise<void>;
}

/** Holds the latest snapshot; shows the start-up screen until the first one has arrived. */
export function StoreProvider({ children, initial, notify = showNotice, pause = sleep }: Props) {
  const [snapshot, setSnapshot] = useState<Snapshot | null>(initial ?? null);
  const [failed, setFailed] = useState(false);
  const notifyRef = useRef(notify);
  notifyRef.current = notify;

  const reload = useCallback(async (): Promise<boolean> => {
    try {
      const update = await loadSnapshot();
      setSnapshot((previous) => update(previous));
      return true;
    } catch (error) {
      notifyRef.current({ color: 'red', title: 'データを取得できません', message: messageOf(error) });
      return false;
    }
  }, []);

  useEffect(() => {
    if (initial) return undefined;
    let live = true;
    void startOnce(() => waitForServer(() => apiJson('/api/meta'), pause)).then((ok) => {
      if (!live) return;
      if (ok) void reload();
      else setFailed(true);
    });
    return () => {
      live = false;
    };
    // The wait runs once per page load; later prop changes do not restart it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const refreshing = snapshot !== null && hasActiveJob(snapshot.jobs);
  useEffect(() => {
    if (!refreshing) return undefined;
    const timer = setInterval(() => void reload(), kJobRefreshMs);
    return () => clearInterval(timer);
  }, [refreshing, reload]);

  const actions = useMemo(() => createActions(reload, (n) => notifyRef.current(n)), [reload]);
  const store = useMemo<Store | null>(
    () => (snapshot ? { ...snapshot, currentUser: snapshot.me.name, ...actions } : null),
    [snapshot, actions],
  );

  if (!store) return <StartupScreen failed={failed} />;
  return <StoreContext.Provider value={store}>{children}</StoreContext.Provider>;
}
