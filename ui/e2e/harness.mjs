// What the browser suite and the benchmark share: free ports, a real kovanta-server on a data
// folder of its own, the built interface on a local origin, and Debian's Chromium kept off the
// network.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../scripts/serve.mjs';

export const kUiRoot = fileURLToPath(new URL('..', import.meta.url));

export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** A kovanta-server process on a port of its own; `start` can be called again after `stop`. */
export class LocalServer {
  constructor({ binary, port, origin, dataDir, demo = true, env = {} }) {
    this.binary = binary;
    this.port = port;
    this.url = `http://127.0.0.1:${port}`;
    this.token = randomBytes(32).toString('hex');
    this.ownDir = !dataDir;
    this.dataDir = dataDir ?? mkdtempSync(join(tmpdir(), 'kovanta-ui-'));
    this.env = {
      ...process.env,
      KOVANTA_LOCAL_TOKEN: this.token,
      SEED_DEMO: demo ? 'true' : 'false',
      CORS_ORIGINS: origin,
      WORKER_ENABLED: 'false',
      MAIL_DRY_RUN: 'true',
      ...env,
    };
    this.process = undefined;
  }

  async start() {
    this.process = spawn(this.binary, ['--port', String(this.port), '--data-dir', this.dataDir], {
      env: this.env,
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const exited = new Promise((resolve) => this.process.once('exit', resolve));
    for (let i = 0; i < 200; i += 1) {
      const code = await Promise.race([exited.then((c) => ({ c })), sleep(50).then(() => undefined)]);
      if (code) throw new Error(`kovanta-server ended at start (exit ${code.c})`);
      try {
        if ((await fetch(`${this.url}/api/meta`)).ok) return;
      } catch {
        // not listening yet
      }
    }
    throw new Error('kovanta-server did not answer within 10 s');
  }

  async stop() {
    const child = this.process;
    if (!child || child.exitCode !== null) return;
    const exited = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    await Promise.race([exited, sleep(5000)]);
    if (child.exitCode === null) child.kill('SIGKILL');
    this.process = undefined;
  }

  /** `fetch` of `path` on this server, with its token. */
  request(path, init = {}) {
    return fetch(this.url + path, { ...init, headers: { Authorization: `Bearer ${this.token}`, ...init.headers } });
  }

  async json(path, init = {}) {
    const answer = await this.request(path, { ...init, headers: { 'Content-Type': 'application/json', ...init.headers } });
    if (!answer.ok) throw new Error(`${path}: HTTP ${answer.status}`);
    return answer.json();
  }

  /** Uploads `csv` as list.csv for an import job, with AI drafts or without; throws if refused. */
  async importCsv(csv, { ai }) {
    const form = new FormData();
    form.append('file', new Blob([csv], { type: 'text/csv' }), 'list.csv');
    form.append('ai', String(ai));
    form.append('profileId', '');
    const answer = await this.request('/api/jobs/csv', { method: 'POST', body: form });
    if (!answer.ok) throw new Error(`the CSV job was refused: HTTP ${answer.status}`);
  }

  cleanUp() {
    if (this.ownDir) rmSync(this.dataDir, { recursive: true, force: true });
  }
}

/**
 * Serves the built files (`root`, default ui/dist) on 127.0.0.1; the page finds the server
 * through its connection file.
 */
export async function serveInterface({ serverUrl, token, port, root = join(kUiRoot, 'dist') }) {
  const uiPort = port ?? (await freePort());
  const http = await serve({ root, port: uiPort, host: '127.0.0.1', serverUrl, token });
  return { origin: `http://127.0.0.1:${uiPort}`, close: () => new Promise((r) => http.close(r)) };
}

export const kChromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-dev-shm-usage',
];

/** Debian's Chromium, headless, with a fresh profile. Never downloads a browser. */
export async function launchChromium() {
  const profile = mkdtempSync(join(tmpdir(), 'kovanta-chromium-'));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.KOVANTA_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: kChromiumArgs,
    viewport: { width: 1280, height: 800 },
    locale: 'ja-JP',
    timezoneId: Intl.DateTimeFormat().resolvedOptions().timeZone,
  });
  return {
    context: browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
