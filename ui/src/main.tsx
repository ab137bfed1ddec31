import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import 'dayjs/locale/ja';
import { App } from './app/app';
import { installLinkTakeover } from './shell/links';

installLinkTakeover();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
