import { useCallback, useMemo, useState } from 'react';
import { kCompanyColumns, type CompanyColumn } from './company-columns';

const storageKey = (user: string) => `kovanta.companies.columns.${user}`;

function readChoice(user: string): string[] | null {
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(storageKey(user)) ?? 'null');
    return Array.isArray(stored) && stored.every((id) => typeof id === 'string') ? stored : null;
  } catch {
    return null;
  }
}

/** The columns this user chose to see, remembered in this browser; the name column always stays. */
export function useShownColumns(user: string) {
  const [ids, setIds] = useState<string[]>(
    () => readChoice(user) ?? kCompanyColumns.filter((c) => c.shownByDefault).map((c) => c.id),
  );
  const columns = useMemo<CompanyColumn[]>(
    () => kCompanyColumns.filter((c) => c.id === 'name' || ids.includes(c.id)),
    [ids],
  );
  const toggle = useCallback(
    (id: string) => {
      setIds((old) => {
        const next = old.includes(id) ? old.filter((x) => x !== id) : [...old, id];
        localStorage.setItem(storageKey(user), JSON.stringify(next));
        return next;
      });
    },
    [user],
  );
  return { columns, shownIds: ids, toggle };
}
