import { MantineProvider } from '@mantine/core';
import { Notifications } from '@mantine/notifications';
import { render } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import type { Snapshot } from '../api/types';
import { AppRoutes } from '../app/routes';
import { theme } from '../app/theme';
import type { Notice } from '../store/notify';
import { resetStartup } from '../store/startup';
import { StoreProvider } from '../store/store-provider';

interface Options {
  route?: string;
  /** Start from this snapshot; without it the app waits for the (fake) server. */
  initial?: Snapshot;
}

/** Renders the whole app at a route; notifications are collected in `notices`. */
export function renderApp({ route = '/', initial }: Options = {}) {
  resetStartup();
  const notices: Notice[] = [];
  const view = render(
    <MantineProvider theme={theme}>
      <Notifications />
      <MemoryRouter initialEntries={[route]}>
        <StoreProvider initial={initial} notify={(n) => notices.push(n)} pause={async () => {}}>
          <AppRoutes />
        </StoreProvider>
      </MemoryRouter>
    </MantineProvider>,
  );
  return { ...view, notices };
}
