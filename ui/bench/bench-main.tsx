import '@mantine/core/styles.css';
import { Badge, MantineProvider } from '@mantine/core';
import { useVirtualizer } from '@tanstack/react-virtual';
import { memo, useEffect, useRef } from 'react';
import { createRoot } from 'react-dom/client';
import type { Company } from '../src/api/types';
import { theme } from '../src/app/theme';
import { StoreProvider } from '../src/store/store-provider';
import { useStore, type Store } from '../src/store/store-context';

// ?naive loads snapshots on the page's thread, as before the worker.
if (new URLSearchParams(location.search).has('naive')) {
  (window as { Worker?: unknown }).Worker = undefined;
}

declare global {
  interface Window {
    bench?: { store: Store };
  }
}

const Row = memo(function Row({ company }: { company: Company }) {
  return (
    <div data-id={company.id} style={{ display: 'flex', gap: 8, height: 36, alignItems: 'center' }}>
      <span style={{ width: 320 }}>{company.name}</span>
      <Badge className="status">{company.status}</Badge>
    </div>
  );
});

function CompanyList() {
  const store = useStore();
  const parent = useRef<HTMLDivElement>(null);
  const rows = useVirtualizer({
    count: store.companies.length,
    getScrollElement: () => parent.current,
    estimateSize: () => 36,
  });
  useEffect(() => {
    window.bench = { store };
  });
  return (
    <div ref={parent} style={{ height: '90vh', overflow: 'auto' }} data-testid="list">
      <div style={{ height: rows.getTotalSize(), position: 'relative' }}>
        {rows.getVirtualItems().map((item) => (
          <div key={item.key} style={{ position: 'absolute', top: item.start, left: 0, right: 0 }}>
            <Row company={store.companies[item.index]!} />
          </div>
        ))}
      </div>
    </div>
  );
}

createRoot(document.getElementById('root')!).render(
  <MantineProvider theme={theme}>
    <StoreProvider>
      <CompanyList />
    </StoreProvider>
  </MantineProvider>,
);
