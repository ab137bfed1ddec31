import { createContext, useContext } from 'react';
import type { Snapshot } from '../api/types';
import type { Actions } from './actions';

/** The snapshot of the account, the acting user's name, and the actions. */
export type Store = Snapshot & Actions & { currentUser: string };

export const StoreContext = createContext<Store | null>(null);

export function useStore(): Store {
  const store = useContext(StoreContext);
  if (!store) throw new Error('StoreProvider の外で useStore が呼ばれました');
  return store;
}
