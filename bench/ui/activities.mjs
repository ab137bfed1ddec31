#!/usr/bin/env node
// The activity history in Chromium with 100,000 activities beside 1,000: time per keystroke of the
// search field (input event → the filtered list committed), the same for a type filter, and how
// many rows are in the document.
//
//   node bench/ui/activities.mjs [--counts 100000,1000] [--runs 5]
// Needs the ui packages; builds the bench page itself. No server: the page holds its account.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { kUiRoot, launchChromium, serveInterface } from '../../ui/e2e/harness.mjs';

const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
};
const counts = option('counts', '100000,1000').split(',').map(Number);
const runs = Number(option('runs', '5'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const dist = mkdtempSync(join(tmpdir(), 'kovanta-bench-activities-'));
execFileSync(process.execPath, [join(kUiRoot, 'node_modules/vite/bin/vite.js'), 'build', '--logLevel', 'warn',
  '--config', join(kUiRoot, 'bench/activities.config.ts'), '--outDir', dist], { cwd: kUiRoot, stdio: 'inherit' });

// Types `text` one character at a time; per keystroke the time from the input event to the last
// change of the document once the page has been quiet for three frames.
async function typeTimed(text) {
  const input = document.querySelector('input[placeholder="企業名・内容で検索"]');
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const times = [];
  for (let i = 0; i <= text.length; i += 1) {
    const value = i < text.length ? text.slice(0, i + 1) : '';
    window.commits = [];
    const t0 = performance.now();
    setValue.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    let quiet = 0;
    let seen = 0;
    while (quiet < 3) {
      await frame();
      quiet = window.commits.length === seen ? quiet + 1 : 0;
      seen = window.commits.length;
    }
    times.push(Math.max(...window.commits) - t0);
  }
  return { times, rows: document.querySelectorAll('[data-testid="activity-row"]').length };
}

const { origin, close } = await serveInterface({ serverUrl: 'http://127.0.0.1:9', token: '', root: dist });
const chromium = await launchChromium();
const results = [];
try {
  for (const count of counts) {
    const page = await chromium.context.newPage();
    await page.setViewportSize({ width: 1280, height: 900 });
    const t0 = Date.now();
    await page.goto(`${origin}/activities.html?n=${count}`);
    await page.waitForSelector('[data-testid="activity-row"]', { timeout: 60000 });
    const firstRender = Date.now() - t0;
    const rowsShown = await page.locator('[data-testid="activity-row"]').count();
    const keystrokes = [];
    let first;
    for (let run = 0; run < runs; run += 1) {
      // "神戸運送" narrows by company name; "不在" by detail text.
      const { times } = await page.evaluate(typeTimed, run % 2 ? '不在' : '神戸運送');
      keystrokes.push(...times);
      first ??= times;
    }
    results.push({
      count, firstRender, rowsShown,
      median: median(keystrokes), worst: Math.max(...keystrokes), keystrokes: keystrokes.length, first,
    });
    await page.close();
  }
} finally {
  await chromium.close();
  await close();
  rmSync(dist, { recursive: true, force: true });
}
for (const r of results) {
  console.log(`${r.count} activities: first render ${r.firstRender} ms, ${r.rowsShown} rows in the document; ` +
    `keystroke median ${r.median.toFixed(1)} ms, worst ${r.worst.toFixed(1)} ms over ${r.keystrokes} keystrokes ` +
    `(first run, 神/神戸/神戸運/神戸運送/cleared: ${r.first.map((t) => t.toFixed(0)).join(', ')} ms)`);
}
