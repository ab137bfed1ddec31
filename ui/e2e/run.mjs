#!/usr/bin/env node
// The browser suite: Debian's Chromium drives the built interface (ui/dist) against a real
// kovanta-server with the demonstration data.
//   node e2e/run.mjs --server <kovanta-server> [--dist <built files>] [--screenshots <dir>]
// Prints one line per test and closes with "browser: N passed, N failed".
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { areaTests } from './areas.mjs';
import { breakerTests } from './breaker.mjs';
import { accessibilityFindings } from './accessibility.mjs';
import { check, expectVisible } from './checks.mjs';
import { collectionTests } from './collect.mjs';
import { evidenceTests } from './evidence.mjs';
import { freePort, launchChromium, LocalServer, serveInterface } from './harness.mjs';
import { localDay } from './local-time.mjs';
import { replyTests } from './replies.mjs';
import { registerSalesTests } from './sales.mjs';
import { heading, inEachLook, navItem, openPage as openWindow, screenshots } from './screens.mjs';
import { settingsTests } from './settings.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
}

const binary = option('server', process.env.KOVANTA_SERVER);
if (!binary) {
  console.error('usage: node e2e/run.mjs --server <kovanta-server> [--screenshots <dir>]');
  process.exit(2);
}
const shots = option('screenshots', join(process.cwd(), 'ui-screenshots'));
mkdirSync(shots, { recursive: true });

const kConnectionMessage =
  'アプリ内のサーバーに接続できません。起動直後は数秒お待ちください。続く場合はアプリを再起動してください。';

// Route, page title, navigation label (none for routes not in the navigation).
const kPages = [
  ['/', 'ダッシュボード', 'ダッシュボード'],
  ['/companies', '企業一覧', '企業一覧'],
  ['/calls', '架電リスト', '架電リスト'],
  ['/mail', 'メール配信', 'メール配信'],
  ['/forms', 'フォーム送信', 'フォーム送信'],
  ['/collect', 'リード収集', 'リード収集'],
  ['/profiles', '自社サービス（提案内容）', '自社サービス（提案内容）'],
  ['/suppressions', '配信停止・お断りリスト', '配信停止・お断り'],
  ['/usage', 'API利用料金', 'API利用料金'],
  ['/reports', 'レポート', 'レポート'],
  ['/activities', '活動履歴', '活動履歴'],
  ['/settings', '設定', '設定'],
];

const uiPort = await freePort();
const server = new LocalServer({ binary, port: await freePort(), origin: `http://127.0.0.1:${uiPort}` });
const ui = await serveInterface({
  serverUrl: server.url,
  token: server.token,
  port: uiPort,
  root: option('dist', undefined),
});
const chromium = await launchChromium();
const { context } = chromium;

// Every uncaught error and console error of any page; a test that expects network failures
// (the server is down on purpose) lets those through.
let problems = [];
let allowNetworkErrors = false;
context.on('weberror', (e) => problems.push(`uncaught: ${e.error().message}`));
context.on('console', (m) => {
  if (m.type() !== 'error') return;
  if (allowNetworkErrors && /Failed to load resource|ERR_CONNECTION_REFUSED|Failed to fetch/.test(m.text())) return;
  problems.push(`console: ${m.text()}`);
});

// --only <pattern>: run just the tests whose name matches the regular expression (while working
// on one screen; the first test starts the shared server, so keep it: --only 'spinner|e-mail').
const only = new RegExp(option('only', ''));
const tests = [];
const test = (name, fn) => {
  if (only.test(name)) tests.push({ name, fn });
};

// The window of these tests when wide, as the browser starts.
const kWideWindow = { width: 1280, height: 800 };
const openPage = (route = '/', window = {}) => openWindow(context, `${ui.origin}/#${route}`, { ...kWideWindow, ...window });
const shoot = screenshots(shots);

test('the spinner shows until the server answers, then the dashboard', async () => {
  allowNetworkErrors = true;
  const page = await openPage('/');
  await expectVisible(page.getByText('起動しています…'));
  await shoot(page, 'startup-spinner');
  await server.start();
  await expectVisible(heading(page, 'ダッシュボード'), 30000);
  check((await page.getByText('起動しています…').count()) === 0, 'spinner still shown');
  await page.close();
  allowNetworkErrors = false;
});

test('every route is reachable from the navigation', async () => {
  const page = await openPage('/');
  await expectVisible(heading(page, 'ダッシュボード'));
  for (const [route, title, label] of [...kPages.slice(1), kPages[0]]) {
    await navItem(page, label).click();
    await expectVisible(heading(page, title));
    const hash = new URL(page.url()).hash;
    check(hash === `#${route}`, `${label} led to ${hash}`);
    check((await navItem(page, label).getAttribute('data-active')) !== null, `${label} not highlighted`);
  }
  await page.close();
});

test('screenshots of every page: wide and narrow, light and dark', async () => {
  const demo = await server.json('/api/bootstrap');
  const pages = [...kPages, [`/companies/${demo.companies[0].id}`, demo.companies[0].name], ['/setup', '初期設定']];
  await inEachLook((look) => openPage('/', look), async (page, { size, scheme, suffix }) => {
    await expectVisible(heading(page, 'ダッシュボード'));
    for (const [route, title] of pages) {
      await page.goto(`${ui.origin}/#${route}`);
      await expectVisible(heading(page, title));
      const name = route === '/' ? 'dashboard' : route.slice(1).replace(/\/.*/, '-detail');
      await shoot(page, `${name}-${suffix}`, { fullPage: true });
    }
    if (size === 'narrow') {
      await page.goto(`${ui.origin}/#/`);
      await page.getByRole('button', { name: 'メニュー' }).click();
      await expectVisible(navItem(page, '企業一覧'));
      await shoot(page, `navigation-open-narrow-${scheme}`);
      await navItem(page, '企業一覧').click();
      await expectVisible(heading(page, '企業一覧'));
      // The collapsed column slides out of view to the left.
      await page.waitForFunction(
        () => document.querySelector('nav')?.getBoundingClientRect().right <= 0,
        undefined,
        { timeout: 5000 },
      ).catch(() => {
        throw new Error('the navigation stayed open after a click');
      });
    }
  }, { wide: kWideWindow });
});

test('every screen at 1366×768 and 1920×1080, light and dark: no serious or critical accessibility finding', async () => {
  const demo = await server.json('/api/bootstrap');
  const pages = [...kPages, [`/companies/${demo.companies[0].id}`, demo.companies[0].name], ['/setup', '初期設定']];
  const findings = [];
  await inEachLook((look) => openPage('/', look), async (page, { width, scheme }) => {
    await expectVisible(heading(page, 'ダッシュボード'));
    for (const [route, title] of pages) {
      await page.goto(`${ui.origin}/#${route}`);
      await expectVisible(heading(page, title));
      const name = route === '/' ? 'dashboard' : route.slice(1).replace(/\/.*/, '-detail');
      await shoot(page, `${name}-${width}-${scheme}`);
      for (const line of await accessibilityFindings(page)) findings.push(`${route} ${width}px ${scheme}: ${line}`);
    }
  }, { wide: { width: 1920, height: 1080 }, narrow: { width: 1366, height: 768 } });
  check(findings.length === 0, findings.join('\n  '));
});

test('at 1366×768 the company list shows its warnings and phone column without scrolling sideways', async () => {
  const page = await openPage('/companies', { width: 1366, height: 768 });
  await expectVisible(heading(page, '企業一覧'));
  const rows = page.getByTestId('company-rows');
  const [scroll, client] = await rows.evaluate((el) => [el.scrollWidth, el.clientWidth]);
  check(scroll <= client, `the table is ${scroll} px in a ${client} px box`);
  await expectVisible(page.getByRole('columnheader', { name: '電話' }));
  await expectVisible(rows.getByRole('img', { name: /営業お断り|配信停止|架電NG/ }).first());
  await page.getByRole('button', { name: '次回架電' }).click();
  check((await page.getByRole('columnheader', { name: '次回架電' }).getAttribute('aria-sort')) === 'ascending', 'not sorted');
  await shoot(page, 'companies-sorted-1366-light');
  await page.close();
});

test('an unknown route goes to the dashboard', async () => {
  const page = await openPage('/no/such/page');
  await expectVisible(heading(page, 'ダッシュボード'));
  check(new URL(page.url()).hash === '#/', `hash is ${new URL(page.url()).hash}`);
  await page.close();
});

test('the navigation badges match the demonstration data', async () => {
  const demo = await server.json('/api/bootstrap');
  const today = localDay();
  const ngNumbers = new Set(demo.suppressions.filter((s) => s.kind === '電話番号').map((s) => s.value));
  const expected = {
    架電リスト: demo.companies.filter(
      (c) => c.nextCallAt && c.nextCallAt.slice(0, 10) <= today && !c.callNg && !c.phones.some((p) => ngNumbers.has(p)),
    ).length,
    メール配信: demo.messages.filter((m) => m.channel === 'email' && m.status === '下書き').length,
    フォーム送信: demo.messages.filter((m) => m.channel === 'form' && m.status === '下書き').length,
    リード収集: demo.jobs.filter((j) => j.status === '実行中').length,
  };
  check(expected.メール配信 > 0 && expected.架電リスト > 0, 'the demonstration data has no open work');
  const page = await openPage('/');
  await expectVisible(heading(page, 'ダッシュボード'));
  for (const [label, count] of Object.entries(expected)) {
    const badge = navItem(page, label).getByTestId('nav-badge');
    const shown = (await badge.count()) === 0 ? 0 : Number(await badge.textContent());
    check(shown === count, `${label}: badge ${shown}, expected ${count}`);
  }
  await page.close();
});

test('the switch changes between light and dark and the choice stays', async () => {
  const page = await openPage('/', { scheme: 'light' });
  await expectVisible(heading(page, 'ダッシュボード'));
  const scheme = () => page.locator('html').getAttribute('data-mantine-color-scheme');
  check((await scheme()) === 'light', 'does not start light on a light system');
  await page.getByRole('switch', { name: '表示切替' }).click({ force: true });
  check((await scheme()) === 'dark', 'the switch did not turn dark');
  await page.reload();
  await expectVisible(heading(page, 'ダッシュボード'));
  check((await scheme()) === 'dark', 'dark was not kept over a reload');
  await page.getByRole('switch', { name: '表示切替' }).click({ force: true });
  check((await scheme()) === 'light', 'the switch did not turn light again');
  await page.close();
});

test('the setup banner names the first gap in one line and opens the wizard, which has no frame', async () => {
  const page = await openPage('/');
  await expectVisible(heading(page, 'ダッシュボード'));
  const banner = page.getByRole('status').filter({ hasText: '初期設定を開く' });
  // The demonstration account has no search key.
  await expectVisible(banner.getByText(/^企業を探す検索: 未登録 — .*（ほか \d+ 件）$/));
  const { height } = await banner.boundingBox();
  check(height < 48, `the banner is ${height} px high`);
  await banner.getByRole('link', { name: '初期設定を開く' }).click();
  await expectVisible(heading(page, '初期設定'));
  check((await page.getByRole('navigation').count()) === 0, 'the frame is shown around the wizard');
  await page.close();
});

test('CSV export downloads the file in the browser and reports it', async () => {
  const page = await openPage('/activities');
  await expectVisible(heading(page, '活動履歴'));
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: 'CSV出力' }).click(),
  ]);
  check(/\.csv$/.test(download.suggestedFilename()), `file name ${download.suggestedFilename()}`);
  await expectVisible(page.getByText(/件をCSVに出力しました/));
  await page.close();
});

test('the snapshot answers 304 while nothing changed, and the page follows a change', async () => {
  const first = await server.request('/api/bootstrap');
  const tag = first.headers.get('ETag');
  const demo = await first.json();
  check(tag, 'no ETag');
  const again = await server.request('/api/bootstrap', { headers: { 'If-None-Match': tag } });
  check(again.status === 304, `unchanged snapshot answered ${again.status}`);
  const page = await openPage('/');
  await expectVisible(heading(page, 'ダッシュボード'));
  const badge = navItem(page, 'メール配信').getByTestId('nav-badge');
  const before = Number(await badge.textContent());
  const draft = demo.messages.find((m) => m.channel === 'email' && m.status === '下書き');
  await server.json(`/api/messages/${draft.id}/approve`, { method: 'POST', body: JSON.stringify({ scheduledAt: '' }) });
  const changed = await server.request('/api/bootstrap', { headers: { 'If-None-Match': tag } });
  check(changed.status === 200 && changed.headers.get('ETag') !== tag, 'a change kept the old tag');
  // The page reloads after its own actions; the CSV export is one, and its reload brings the
  // approval in as well.
  await navItem(page, '活動履歴').click();
  await page.getByRole('button', { name: 'CSV出力' }).click();
  await page.waitForFunction(
    ([expected]) => document.querySelector('a[href="#/mail"] [data-testid="nav-badge"]')?.textContent === String(expected),
    [before - 1],
    { timeout: 10000 },
  ).catch(() => {
    throw new Error(`the mail badge did not drop from ${before}`);
  });
  await page.close();
});

test('while a job waits the page refreshes every 3 seconds and shows what changed', async () => {
  await server.importCsv('企業名,住所\nテスト株式会社,神戸市\n', { ai: false });
  const page = await openPage('/');
  await expectVisible(heading(page, 'ダッシュボード'));
  const badge = navItem(page, 'メール配信').getByTestId('nav-badge');
  const before = Number(await badge.textContent());
  const demo = await server.json('/api/bootstrap');
  const draft = demo.messages.find((m) => m.channel === 'email' && m.status === '下書き');
  await server.json(`/api/messages/${draft.id}/approve`, { method: 'POST', body: JSON.stringify({ scheduledAt: '' }) });
  // No action on the page: only the job refresh can bring the change in.
  await page.waitForFunction(
    ([expected]) => document.querySelector('a[href="#/mail"] [data-testid="nav-badge"]')?.textContent === String(expected),
    [before - 1],
    { timeout: 8000 },
  ).catch(() => {
    throw new Error('the refresh did not show the approval within 8 s');
  });
  await page.close();
});

registerSalesTests({ test, openPage, server, shots });

test('a server stopped mid-session gives the connection message, not a blank page', async () => {
  const page = await openPage('/activities');
  await expectVisible(heading(page, '活動履歴'));
  allowNetworkErrors = true;
  await server.stop();
  await page.getByRole('button', { name: 'CSV出力' }).click();
  await expectVisible(page.getByText('CSVを出力できませんでした'));
  await expectVisible(page.getByText(kConnectionMessage).first());
  // The job that still waits keeps the 3-second refresh going; it fails the same way.
  await expectVisible(page.getByText('データを取得できません'));
  check((await page.getByText(kConnectionMessage).count()) >= 2, 'the refresh failure does not give the connection message');
  await expectVisible(heading(page, '活動履歴'));
  await navItem(page, '企業一覧').click();
  await expectVisible(heading(page, '企業一覧'));
  await shoot(page, 'server-stopped');
  await page.close();
});

const collection = collectionTests({ test, context, binary, dist: option('dist', undefined), shots });
const settings = settingsTests({ test, context, binary, dist: option('dist', undefined), shots });
const replies = replyTests({ test, context, binary, dist: option('dist', undefined), shots });
const evidence = evidenceTests({ test, context, binary, dist: option('dist', undefined), shots });
const breaker = breakerTests({ test, context, binary, dist: option('dist', undefined), shots });
const areas = areaTests({ test, context, binary, dist: option('dist', undefined), shots });

let passed = 0;
let failed = 0;
try {
  for (const { name, fn } of tests) {
    problems = [];
    try {
      await fn();
      if (problems.length) throw new Error(problems.join('\n  '));
      passed += 1;
      console.log(`ok - ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`not ok - ${name}\n  ${error.message.split('\n').slice(0, 6).join('\n  ')}`);
    }
  }
} finally {
  await chromium.close();
  await collection.close();
  await settings.close();
  await replies.close();
  await evidence.close();
  await breaker.close();
  await areas.close();
  await ui.close();
  await server.stop();
  server.cleanUp();
}
console.log(`screenshots: ${shots}`);
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
