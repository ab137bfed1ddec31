#!/usr/bin/env node
// The interface with a large account, in Chromium: time to the first dashboard, one action's round
// trip (status change → the list shows it) and the longest main-thread task of a snapshot refresh
// with nothing changed and with one change; each for 10,000 companies beside 100, and with the
// snapshot loaded on the page's thread (?naive, the way before the worker) beside the worker.
//
//   node bench/ui/snapshot.mjs --server <kovanta-server> [--companies 10000,100] [--runs 5]
// Needs ui/dist (npm run build) and the ui packages; builds the bench page itself.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  freePort, kUiRoot, launchChromium, LocalServer, serveInterface, sleep,
} from '../../ui/e2e/harness.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
};
const binary = option('server');
const sizes = option('companies', '10000,100').split(',').map(Number);
const runs = Number(option('runs', '5'));
if (!binary) throw new Error('--server <kovanta-server> is required');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const benchDist = mkdtempSync(join(tmpdir(), 'kovanta-bench-page-'));
execFileSync(process.execPath, [join(kUiRoot, 'node_modules/vite/bin/vite.js'), 'build', '--logLevel', 'warn',
  '--config', join(kUiRoot, 'bench/vite.config.ts'), '--outDir', benchDist], { cwd: kUiRoot, stdio: 'inherit' });

async function account(companies) {
  const appPort = await freePort();
  const benchPort = await freePort();
  const origins = `http://127.0.0.1:${appPort},http://127.0.0.1:${benchPort}`;
  const server = new LocalServer({ binary, port: await freePort(), origin: origins, demo: false });
  await server.start();
  await server.stop();
  execFileSync('python3', [join(here, 'fill_account.py'), server.dataDir, String(companies)]);
  await server.start();
  const app = await serveInterface({ serverUrl: server.url, token: server.token, port: appPort });
  const bench = await serveInterface({ serverUrl: server.url, token: server.token, port: benchPort, root: benchDist });
  return {
    server, app, bench,
    async close() { await app.close(); await bench.close(); await server.stop(); server.cleanUp(); },
  };
}

async function firstDashboard(context, origin) {
  const page = await context.newPage();
  await page.goto(`${origin}/#/`);
  await page.waitForFunction(() => [...document.querySelectorAll('h2')].some((h) => h.textContent === 'ダッシュボード'),
    undefined, { timeout: 60000, polling: 'raf' });
  const ms = await page.evaluate(() => performance.now());
  await page.close();
  return ms;
}

// Runs `action` in the bench page and returns [elapsed ms, longest main-thread task in ms].
async function measured(page, action, arg) {
  await page.evaluate(() => {
    window.longest = 0;
    window.observer?.disconnect();
    window.observer = new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.longest = Math.max(window.longest, e.duration);
    });
    window.observer.observe({ type: 'longtask' });
  });
  const elapsed = await page.evaluate(action, arg);
  await sleep(200);
  const longest = await page.evaluate(() => window.longest);
  return [elapsed, longest];
}

const reload = async () => {
  const t0 = performance.now();
  await window.bench.store.reload();
  await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  return performance.now() - t0;
};

const roundTrip = async (status) => {
  const { store } = window.bench;
  const id = store.companies[0].id;
  const t0 = performance.now();
  void store.updateCompany(id, { status });
  for (;;) {
    await new Promise((r) => requestAnimationFrame(r));
    if (document.querySelector(`[data-id="${id}"] .status`)?.textContent === status) break;
  }
  return performance.now() - t0;
};

async function benchPage(context, origin, server, naive) {
  const page = await context.newPage();
  const t0 = Date.now();
  await page.goto(`${origin}/${naive ? '?naive' : ''}`);
  await page.waitForFunction(() => window.bench?.store.companies.length > 0, undefined, { timeout: 60000 });
  const list = Date.now() - t0;
  const figures = { list, same: [], sameTask: [], changed: [], changedTask: [], action: [], actionTask: [] };
  for (let i = 0; i < runs; i += 1) {
    const [same, sameTask] = await measured(page, reload);
    const ids = await page.evaluate(() => window.bench.store.companies.slice(0, 3).map((c) => c.id));
    await server.json(`/api/companies/${ids[2]}`, { method: 'PATCH', body: JSON.stringify({ owner: `担当${i}` }) });
    const [changed, changedTask] = await measured(page, reload);
    const [action, actionTask] = await measured(page, roundTrip, i % 2 ? 'アプローチ中' : '商談中');
    Object.entries({ same, sameTask, changed, changedTask, action, actionTask }).forEach(([k, v]) => figures[k].push(v));
  }
  await page.close();
  return Object.fromEntries(Object.entries(figures).map(([k, v]) => [k, Array.isArray(v) ? median(v) : v]));
}

const chromium = await launchChromium();
const rows = [];
try {
  for (const companies of sizes) {
    const a = await account(companies);
    try {
      const bytes = (await (await fetch(`${a.server.url}/api/bootstrap`, {
        headers: { Authorization: `Bearer ${a.server.token}` } })).arrayBuffer()).byteLength;
      await firstDashboard(chromium.context, a.app.origin);
      const dash = [];
      for (let i = 0; i < runs; i += 1) dash.push(await firstDashboard(chromium.context, a.app.origin));
      const worker = await benchPage(chromium.context, a.bench.origin, a.server, false);
      const naive = await benchPage(chromium.context, a.bench.origin, a.server, true);
      rows.push({ companies, mb: bytes / 1e6, dashboard: median(dash), worker, naive });
    } finally {
      await a.close();
    }
  }
} finally {
  await chromium.close();
  rmSync(benchDist, { recursive: true, force: true });
}

const f = (ms) => `${Math.round(ms)} ms`;
console.log(`runs: ${runs} (medians)`);
for (const r of rows) {
  console.log(`\n${r.companies} companies, snapshot ${r.mb.toFixed(1)} MB`);
  console.log(`  first dashboard                         ${f(r.dashboard)}`);
  for (const [name, x] of [['worker', r.worker], ['page thread (naive)', r.naive]]) {
    console.log(`  ${name}:`);
    console.log(`    first list                            ${f(x.list)}`);
    console.log(`    action round trip                     ${f(x.action)}  (longest task ${f(x.actionTask)})`);
    console.log(`    refresh, nothing changed              ${f(x.same)}  (longest task ${f(x.sameTask)})`);
    console.log(`    refresh, one company changed          ${f(x.changed)}  (longest task ${f(x.changedTask)})`);
  }
}
