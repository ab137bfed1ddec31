import '@mantine/core/styles.css';
import '@mantine/dates/styles.css';
import '@mantine/notifications/styles.css';
import './focus.css';
import { MantineProvider } from '@mantine/core';
import { DatesProvider } from '@mantine/dates';
import { Notifications } from '@mantine/notifications';
import { HashRouter } from 'react-router';
import { StoreProvider } from '../store/store-provider';
import { AppRoutes } from './routes';
import { cssVariablesResolver, theme } from './theme';

export function App() {
  return (
    <MantineProvider theme={theme} cssVariablesResolver={cssVariablesResolver} defaultColorScheme="auto">
      <DatesProvider settings={{ locale: 'ja' }}>
        <Notifications position="top-right" />
        <HashRouter>
          <StoreProvider>
            <AppRoutes />
          </StoreProvider>
        </HashRouter>
      </DatesProvider>
    </MantineProvider>
  );
}
