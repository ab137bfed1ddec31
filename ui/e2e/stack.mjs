// A test file's own kovanta-server with the built interface served beside it, and the outside
// doubles it started for them; `close` ends them all.
import { join } from 'node:path';
import { check } from './checks.mjs';
import { fakesBesideServer, startFakes } from './fakes.mjs';
import { freePort, kUiRoot, LocalServer, serveInterface } from './harness.mjs';
import { startMailServers } from './mail-servers.mjs';
import { heading, openPage } from './screens.mjs';

const kSites = join(kUiRoot, '..', 'tests', 'fixtures', 'sites');

export class Stack {
  constructor({ context, binary, dist }) {
    this.context = context;
    this.binary = binary;
    this.dist = dist;
    this.server = undefined;
    this.ui = undefined;
    this.fakes = undefined;
    this.mail = undefined;
  }

  /** kovanta-fakes built beside the server, serving the fixture sites. */
  async startFakes() {
    const binary = fakesBesideServer(this.binary);
    check(binary, 'kovanta-fakes not found beside the server');
    this.fakes = await startFakes(binary, { sites: kSites });
    return this.fakes;
  }

  /** Real SMTP and IMAP servers for the mail account. */
  async startMailServers() {
    this.mail = await startMailServers();
    return this.mail;
  }

  /**
   * Starts the server (`demo` and `env` as LocalServer takes them) and serves the interface for
   * it. `beforeWorker(server)` runs with the worker off, and the server then restarts with it on:
   * for settings that must be in place before the worker's first pass.
   */
  async start({ demo = true, env = {}, beforeWorker } = {}) {
    const uiPort = await freePort();
    this.server = new LocalServer({
      binary: this.binary,
      port: await freePort(),
      origin: `http://127.0.0.1:${uiPort}`,
      demo,
      env: beforeWorker ? { ...env, WORKER_ENABLED: 'false' } : env,
    });
    await this.server.start();
    if (beforeWorker) {
      await beforeWorker(this.server);
      await this.server.stop();
      this.server.env.WORKER_ENABLED = 'true';
      await this.server.start();
    }
    this.ui = await serveInterface({ serverUrl: this.server.url, token: this.server.token, port: uiPort, root: this.dist });
    return this.server;
  }

  snapshot() {
    return this.server.json('/api/bootstrap');
  }

  /** The interface's page at `route` in a new page, once its title `heading` (or any title) shows. */
  async openPage(route, { heading: title, ...window } = {}) {
    const page = await openPage(this.context, `${this.ui.origin}/#${route}`, window);
    const shown = title === undefined ? page.getByRole('heading', { level: 2 }).first() : heading(page, title);
    await shown.waitFor({ timeout: 15000 });
    return page;
  }

  /** Goes to `route` in `page`, the interface already open there. */
  goto(page, route) {
    return page.goto(`${this.ui.origin}/#${route}`);
  }

  async close() {
    await this.ui?.close();
    await this.server?.stop();
    this.server?.cleanUp();
    this.fakes?.stop();
    await this.mail?.stop();
  }
}
