import { errorText, shellBridge } from './bridge';

const kExternal = /^(https?|mailto|tel):/i;

/** Opens an address with the system's default handler (inside the shell only). */
export async function openExternal(address: string): Promise<void> {
  const bridge = shellBridge();
  if (!bridge) return;
  await bridge.invoke('open_external', { url: address });
}

let installed = false;

/**
 * Inside the shell, clicks on web, mail and telephone links open outside the window instead of
 * navigating it. In a browser links behave as usual. Installed once per page load.
 */
export function installLinkTakeover(): void {
  if (installed || !shellBridge()) return;
  installed = true;
  document.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target : null;
    const link = target?.closest('a');
    const href = link?.getAttribute('href');
    if (!href || !kExternal.test(href)) return;
    event.preventDefault();
    openExternal(href).catch((error: unknown) => {
      console.warn('外部リンクを開けません', errorText(error));
    });
  });
}

/**
 * Opens an address the server gave (the OAuth sign-in page): outside the window in the shell, a
 * new browser window without an opener reference otherwise.
 */
export function openAddress(address: string): Promise<void> {
  if (shellBridge()) return openExternal(address);
  window.open(address, '_blank', 'noopener,noreferrer');
  return Promise.resolve();
}
