// Browser tests of collection, schedules, jobs and exports against a kovanta-server whose worker
// runs and whose outside services are kovanta-fakes.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { check } from './checks.mjs';
import { kFakeKeys } from './fakes.mjs';
import { sleep } from './harness.mjs';
import { heading, screenshots } from './screens.mjs';
import { Stack } from './stack.mjs';

/** Registers the tests on `test`; `close` ends what they started. */
export function collectionTests({ test, context, binary, dist, shots }) {
  const stack = new Stack({ context, binary, dist });
  const shoot = screenshots(shots);
  const jobs = async () => (await stack.snapshot()).jobs;

  test('collection: a server with its worker on and the outside services faked', async () => {
    const fakes = await stack.startFakes();
    const server = await stack.start({ demo: false, env: fakes.serverEnv() });
    const put = (path, body) => server.json(path, { method: 'PUT', body: JSON.stringify(body) });
    await put('/api/settings/company', {
      name: '株式会社サンプル会計', address: '兵庫県神戸市中央区', phone: '078-000-0000',
      email: 'info@sample-kaikei.example', userName: '山田', setupDone: true,
    });
    for (const key of ['serper', 'gemini']) {
      const answer = await put(`/api/credentials/${key}`, { value: kFakeKeys[key] });
      check(answer.status === '接続OK', `${key}: ${answer.status} ${answer.message}`);
    }
    await server.json('/api/profiles', {
      method: 'POST',
      body: JSON.stringify({ name: '記帳代行', serviceName: 'クラウド記帳代行', target: '中小企業', active: true }),
    });
  });

  test('collection: a map-listing run with AI moves its bar with the refresh and ends at 完了', async () => {
    const { fakes, server } = stack;
    const port = new URL(fakes.url).port;
    // Distinct numbers and addresses: the same number would merge the listings into one company.
    let n = 0;
    const listing = (site, title) => {
      n += 1;
      return {
        title, address: `兵庫県神戸市東灘区${n}-1`, phoneNumber: `078-000-000${n}`, category: '運送会社',
        website: `http://${site}.localhost:${port}/`,
      };
    };
    await fakes.configure({
      serper: {
        places: {
          '*': [
            listing('enrich-kobe', 'テスト商事株式会社'),
            listing('hokuto-kogyo', '北斗工業株式会社'),
            listing('naniwa-shoji', '浪速商事株式会社'),
            listing('yamato-seiki', '大和精機株式会社'),
          ],
        },
      },
      gemini: { delay_ms: 1200 },
    });
    const page = await stack.openPage('/collect');
    // One ward instead of nine keeps the run short.
    // The keyword's pill comes first, then the wards'.
    const pills = page.locator('.mantine-Pill-remove');
    for (let i = 0; i < 8; i += 1) await pills.last().click();
    // The estimate priced from the server's own figures: 1 search, at most 6 companies.
    const { options } = await server.json('/api/bootstrap');
    const { usdJpy, serperUsdPerCredit, geminiModels } = options.pricing;
    const [input, output] = geminiModels[options.model]?.length === 2 ? geminiModels[options.model] : [0.3, 2.5];
    const search = serperUsdPerCredit * usdJpy;
    const ai = (6 * (4000 * input + 1300 * output) * usdJpy) / 1e6;
    const expected = `検索 1 回（約${search.toFixed(1)}円） ＋ AI生成 最大6社（約${ai.toFixed(1)}円）合計 約 ${(search + ai).toFixed(1)} 円`;
    const estimate = (await page.getByTestId('estimate').textContent()).replace('実行前の見積り（目安）', '');
    check(estimate.startsWith(expected), `estimate: ${estimate}, expected ${expected}`);
    await page.getByRole('button', { name: '収集を開始' }).click();
    await page.getByText('収集を開始しました（バックグラウンドで実行します）').waitFor();
    const entry = page.getByTestId('job-entry').first();
    const seen = new Set();
    let status = '';
    let midShot = false;
    for (let i = 0; i < 240 && status !== '完了'; i += 1) {
      status = (await entry.getByTestId('job-status').textContent()) ?? '';
      const value = Number(await entry.getByRole('progressbar').getAttribute('aria-valuenow'));
      seen.add(value);
      if (!midShot && value > 0 && value < 100) {
        await shoot(page, 'collect-running', { fullPage: true });
        midShot = true;
      }
      check(status !== '失敗', `the job failed: ${await entry.textContent()}`);
      await sleep(250);
    }
    check(status === '完了', `status stayed ${status}`);
    const between = [...seen].filter((v) => v > 0 && v < 100);
    check(between.length >= 1 && seen.has(100), `the bar showed only ${[...seen].join(', ')}`);
    const counts = await entry.getByTestId('job-counts').textContent();
    check(/^4\/4 件処理 ・ 取得 4 社/.test(counts), `counts: ${counts}`);
    await shoot(page, 'collect-done', { fullPage: true });

    // The dashboard lists the new leads; one opens its detail.
    await stack.goto(page, '/');
    const lead = page.getByText('新着リード', { exact: true }).locator('xpath=ancestor::div[contains(@class,"mantine-Card-root")]').getByRole('link').first();
    const name = await lead.textContent();
    await lead.click();
    await heading(page, name).waitFor();
    const after = await server.json('/api/bootstrap');
    const company = after.companies.find((c) => c.name === name);
    check(company, `${name} is not a stored company`);
    check(after.jobs[0].costJpy > 0, 'the run booked no cost');
    check(after.messages.length > 0 || after.companies.some((c) => c.analysis), 'the AI wrote nothing');
    await page.close();
  });

  test('collection: a weekly schedule is registered and switched off', async () => {
    const page = await stack.openPage('/collect');
    await page.getByRole('button', { name: '定期実行に登録' }).click();
    const dialog = page.getByRole('dialog', { name: '定期実行に登録' });
    await dialog.getByText('毎週', { exact: true }).click();
    await dialog.locator('input.mantine-Select-input').click();
    await page.getByRole('option', { name: '水曜日' }).click();
    await dialog.getByLabel('時刻').fill('06:30');
    await shoot(page, 'schedule-dialog');
    await dialog.getByRole('button', { name: '登録' }).click();
    await page.getByText('定期実行を保存しました').waitFor();
    const row = page.getByTestId('schedule-row').first();
    await row.getByText('毎週水曜 06:30').waitFor();
    check(/次回 \d+\/\d+ 06:30/.test(await row.textContent()), `row: ${await row.textContent()}`);
    await row.getByRole('switch').click({ force: true });
    await row.getByText('次回 停止中').waitFor();
    const [schedule] = (await stack.snapshot()).schedules;
    check(schedule.enabled === false && schedule.nextRunAt === '' && schedule.weekday === 2, JSON.stringify(schedule));
    await shoot(page, 'schedules-card', { fullPage: true });
    await page.close();
  });

  test('collection: a running job is stopped from its entry', async () => {
    const { fakes, server } = stack;
    await fakes.configure({ serper: { places: { '*': 8 } }, gemini: { delay_ms: 3000 } });
    const job = await server.json('/api/jobs/places', {
      method: 'POST',
      body: JSON.stringify({ keywords: ['停止テスト'], areas: ['神戸市灘区'], ai: true }),
    });
    const page = await stack.openPage('/collect');
    const entry = page.getByTestId('job-entry').first();
    await entry.getByText('停止テスト', { exact: false }).waitFor();
    await entry.getByTestId('job-status').getByText('実行中').waitFor({ timeout: 20000 });
    await entry.getByRole('button', { name: '停止' }).click();
    await page.getByText('ジョブを停止します').waitFor();
    await entry.getByTestId('job-status').getByText('停止').waitFor();
    for (let i = 0; i < 60; i += 1) {
      const stopped = (await jobs()).find((j) => j.id === job.id);
      if (stopped.finishedAt) {
        check(stopped.status === '停止' && stopped.processed < 8, JSON.stringify(stopped));
        break;
      }
      await sleep(500);
    }
    check((await page.getByRole('button', { name: '停止' }).count()) === 0, 'a stop button is left');
    await page.close();
  });

  test('exports: PDF and XLSX reports and the filtered activities as CSV', async () => {
    const page = await stack.openPage('/reports');
    for (const [label, extension] of [['PDF で出力', 'pdf'], ['Excel で出力', 'xlsx']]) {
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.getByRole('button', { name: label }).click(),
      ]);
      const name = download.suggestedFilename();
      check(new RegExp(`^営業レポート_\\d{8}-\\d{8}\\.${extension}$`).test(name), `file name ${name}`);
      const saved = join(shots, `report.${extension}`);
      await download.saveAs(saved);
      await page.getByText(`保存先: ${name}`).waitFor();
      const head = readFileSync(saved).subarray(0, 4).toString('latin1');
      check(head === (extension === 'pdf' ? '%PDF' : 'PK\u0003\u0004'), `${name} starts with ${head}`);
    }
    const text = execFileSync('pdftotext', ['-layout', join(shots, 'report.pdf'), '-'], { encoding: 'utf8' });
    check(text.includes('営業活動レポート') && text.includes('株式会社サンプル会計'), `pdftotext: ${text.slice(0, 200)}`);
    await page.getByText('レポートを出力しました').first().waitFor();
    await shoot(page, 'reports-exported');

    await stack.goto(page, '/activities');
    await heading(page, '活動履歴').waitFor();
    await page.locator('input[placeholder="種類"]').click();
    await page.getByRole('option', { name: 'データ出力' }).click();
    const rows = page.getByTestId('activity-row');
    await rows.first().waitFor();
    const shown = await rows.count();
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'CSV出力' }).click(),
    ]);
    await download.saveAs(join(shots, 'activities.csv'));
    const bytes = readFileSync(join(shots, 'activities.csv'));
    check(bytes.subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf])), 'no byte-order mark');
    const csv = bytes.subarray(3).toString('utf8');
    const lines = csv.trim().split('\r\n');
    check(lines[0] === '日時,担当者,種類,企業名,内容', `header ${lines[0]}`);
    check(lines.length - 1 === shown && lines.slice(1).every((l) => l.includes(',データ出力,')), `csv: ${csv}`);
    await page.getByText(`${shown} 件をCSVに出力しました`).waitFor();
    await shoot(page, 'activities-exported', { fullPage: true });
    await page.close();
  });

  return stack;
}
