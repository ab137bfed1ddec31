#!/usr/bin/env node
// The company list of the built interface in Chromium with a large account: first render of the
// list, one keystroke in the search box, scrolling, and select-all followed by a bulk status
// change; each for 10,000 companies beside 100.
//
//   node bench/ui/companies.mjs --server <kovanta-server> [--companies 10000,100] [--runs 5]
// Needs ui/dist (npm run build) and the ui packages.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort, launchChromium, LocalServer, serveInterface } from '../../ui/e2e/harness.mjs';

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

async function account(companies) {
  const appPort = await freePort();
  const server = new LocalServer({ binary, port: await freePort(), origin: `http://127.0.0.1:${appPort}`, demo: false });
  await server.start();
  await server.stop();
  execFileSync('python3', [join(here, 'fill_account.py'), server.dataDir, String(companies)]);
  await server.start();
  const app = await serveInterface({ serverUrl: server.url, token: server.token, port: appPort });
  return { app, async close() { await app.close(); await server.stop(); server.cleanUp(); } };
}

// In the page: from the click on the navigation item to the first painted frame with rows.
const openList = async () => {
  const t0 = performance.now();
  document.querySelector('a[href="#/companies"]').click();
  for (;;) {
    await new Promise((r) => requestAnimationFrame(r));
    if (document.querySelector('[data-testid="company-rows"] tbody tr td')) break;
  }
  await new Promise((r) => setTimeout(r, 0));
  return performance.now() - t0;
};

// In the page: one character typed into the search box until the frame that shows the result
// (React handles an input event at once, so the frame after it has the filtered list).
const keystroke = async (text) => {
  const input = document.querySelector('input[placeholder="社名・住所・電話で検索"]');
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const t0 = performance.now();
  setter.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
  await new Promise((r) => requestAnimationFrame(r));
  await new Promise((r) => setTimeout(r, 0));
  if (input.value !== text) throw new Error('the search box did not take the text');
  return performance.now() - t0;
};

// In the page: scrolls the list 2 s, 40 px a frame; frames per second, longest frame, most rows.
const scroll = async () => {
  const box = document.querySelector('[data-testid="company-rows"]');
  box.scrollTop = 0;
  const frames = [];
  let rows = 0;
  let last = performance.now();
  const end = last + 2000;
  while (performance.now() < end) {
    box.scrollTop += 40;
    await new Promise((r) => requestAnimationFrame(r));
    const now = performance.now();
    frames.push(now - last);
    last = now;
    rows = Math.max(rows, box.querySelectorAll('tbody tr').length);
  }
  return { fps: frames.length / 2, longest: Math.max(...frames), rows };
};

async function measure(context, origin) {
  const page = await context.newPage();
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.goto(`${origin}/#/`);
  await page.getByRole('heading', { name: 'ダッシュボード', level: 2 }).waitFor({ timeout: 60000 });
  const figures = { list: [], key: [], fps: [], frame: [], rows: [], bulk: [] };
  for (let i = 0; i < runs; i += 1) {
    await page.evaluate(() => { location.hash = '#/'; });
    await page.getByRole('heading', { name: 'ダッシュボード', level: 2 }).waitFor();
    figures.list.push(await page.evaluate(openList));
    figures.key.push(await page.evaluate(keystroke, '1'));
    await page.evaluate(keystroke, '');
    const s = await page.evaluate(scroll);
    figures.fps.push(s.fps);
    figures.frame.push(s.longest);
    figures.rows.push(s.rows);
    const status = i % 2 ? 'アプローチ中' : '商談中';
    const t0 = Date.now();
    await page.getByRole('checkbox', { name: '表示中の企業をすべて選択' }).check({ force: true });
    await page.getByRole('button', { name: 'ステータス変更' }).click();
    await page.getByRole('menuitem', { name: status }).click();
    await page.getByText(/^\d+ 社を選択中$/).waitFor({ state: 'detached', timeout: 30000 });
    figures.bulk.push(Date.now() - t0);
  }
  await page.close();
  return Object.fromEntries(Object.entries(figures).map(([k, v]) => [k, median(v)]));
}

const chromium = await launchChromium();
const rows = [];
try {
  for (const companies of sizes) {
    const a = await account(companies);
    try {
      rows.push({ companies, ...(await measure(chromium.context, a.app.origin)) });
    } finally {
      await a.close();
    }
  }
} finally {
  await chromium.close();
}

const f = (ms) => `${Math.round(ms)} ms`;
console.log(`runs: ${runs} (medians)`);
for (const r of rows) {
  console.log(`\n${r.companies} companies`);
  console.log(`  list rendered                 ${f(r.list)}`);
  console.log(`  keystroke in the search box   ${f(r.key)}`);
  console.log(`  scrolling                     ${r.fps} frames/s, longest frame ${f(r.frame)}, at most ${r.rows} rows in the page`);
  console.log(`  select all + bulk status      ${f(r.bulk)}`);
}
