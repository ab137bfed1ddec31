import { accessibilityFindings } from './accessibility.mjs';
import { freePort, launchChromium, LocalServer, serveInterface } from './harness.mjs';
import { heading, openPage } from './screens.mjs';
const binary = process.argv[2];
const uiPort = await freePort();
const server = new LocalServer({ binary, port: await freePort(), origin: `http://127.0.0.1:${uiPort}` });
const ui = await serveInterface({ serverUrl: server.url, token: server.token, port: uiPort, root: process.argv[3] });
await server.start();
const chromium = await launchChromium();
const demo = await server.json('/api/bootstrap');
const routes = (process.argv[4] ?? '/,/companies,/calls,/mail,/forms,/collect,/profiles,/suppressions,/usage,/reports,/activities,/settings,/setup').split(',');
routes.push(`/companies/${demo.companies[0].id}`);
const seen = new Map();
for (const scheme of ['light', 'dark']) {
  const page = await openPage(chromium.context, `${ui.origin}/#/`, { width: 1366, height: 768, scheme });
  for (const route of routes) {
    await page.goto(`${ui.origin}/#${route}`);
    await page.getByRole('heading', { level: 2 }).first().waitFor();
    await page.waitForTimeout(500);
    for (const f of await accessibilityFindings(page)) {
      const key = f.split('\n')[0];
      if (!seen.has(key)) { seen.set(key, true); console.log(`${route} ${scheme}: ${f}`); }
    }
  }
  await page.close();
}
await chromium.close(); await ui.close(); await server.stop(); server.cleanUp();
