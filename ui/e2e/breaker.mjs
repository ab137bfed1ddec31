// Browser tests of the circuit breaker on the e-mail page: a server whose SMTP account points at
// a port where nothing listens fails two sends in a row and pauses; the page shows the red notice
// with the reason, and 送信を再開 ends the pause.
import { join } from 'node:path';
import { freePort, LocalServer, serveInterface, sleep } from './harness.mjs';

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const kOpenWindow = {
  weekdaysOnly: false,
  startHour: 0,
  endHour: 24,
  perHour: 200,
  perDay: 2000,
  minIntervalSec: 0,
  maxIntervalSec: 0,
};

/** Registers the tests on `test`; `close` ends what they started. */
export function breakerTests({ test, context, binary, dist, shots }) {
  let server;
  let ui;

  const snapshot = () => server.json('/api/bootstrap');

  async function openMail({ width, height, scheme }) {
    const page = await context.newPage();
    await page.setViewportSize({ width, height });
    await page.emulateMedia({ colorScheme: scheme });
    await page.goto(`${ui.origin}/#/mail`);
    await page.getByRole('heading', { level: 2, name: 'メール配信' }).waitFor({ timeout: 15000 });
    return page;
  }

  // Approves the demo's e-mail drafts one by one until the queue pauses (a due e-mail of the
  // demonstration data may fail first and count too).
  async function approveUntilPaused() {
    const drafts = (await snapshot()).messages.filter((m) => m.channel === 'email' && m.status === '下書き');
    for (const draft of drafts) {
      try {
        await server.json(`/api/messages/${draft.id}/approve`, { method: 'POST', body: JSON.stringify({ scheduledAt: '' }) });
      } catch {
        continue; // a draft the demonstration data marks as not to be sent
      }
      for (let i = 0; i < 200; i += 1) {
        const now = await snapshot();
        if (now.options.sendPause) return now.options.sendPause;
        if (now.messages.find((m) => m.id === draft.id).status !== '送信予約') break;
        await sleep(50);
      }
    }
    throw new Error('the queue did not pause');
  }

  test('breaker: two sends refused at connection pause the queue', async () => {
    const uiPort = await freePort();
    server = new LocalServer({
      binary,
      port: await freePort(),
      origin: `http://127.0.0.1:${uiPort}`,
      env: { WORKER_ENABLED: 'false', WORKER_INTERVAL: '0.2', MAIL_DRY_RUN: 'false' },
    });
    // The rules and the account go in before the worker runs: a first pass under the demo's
    // rules would draw a pause of minutes before the next send, which a later rule change does
    // not shorten.
    await server.start();
    await server.json('/api/settings/rules', { method: 'PUT', body: JSON.stringify(kOpenWindow) });
    const closed = await freePort();
    const account = { host: '127.0.0.1', port: closed, user: 'sales', password: 'pw', from: 'sales@example.jp' };
    await server.json('/api/credentials/smtp', { method: 'PUT', body: JSON.stringify({ smtp: account }) });
    await server.stop();
    server.env.WORKER_ENABLED = 'true';
    await server.start();
    ui = await serveInterface({ serverUrl: server.url, token: server.token, port: uiPort, root: dist });
    const pause = await approveUntilPaused();
    check(pause && pause.reason.startsWith('2回続けて送信用メールサーバーへのログインまたは接続に失敗しました'), JSON.stringify(pause));
  });

  test('breaker: the red notice, wide and narrow, light and dark', async () => {
    const { reason } = (await snapshot()).options.sendPause;
    for (const [name, width, height] of [['wide', 1280, 800], ['narrow', 390, 844]]) {
      for (const scheme of ['light', 'dark']) {
        const page = await openMail({ width, height, scheme });
        const notice = page.getByRole('alert', { name: 'メール送信を一時停止しています' });
        await notice.waitFor();
        await notice.getByText(reason).waitFor();
        await notice.getByRole('button', { name: '送信を再開' }).waitFor();
        await page.screenshot({ path: join(shots, `breaker-${name}-${scheme}.png`) });
        await page.close();
      }
    }
  });

  test('breaker: 送信を再開 ends the pause and the notice goes', async () => {
    const page = await openMail({ width: 1280, height: 800, scheme: 'light' });
    const notice = page.getByRole('alert', { name: 'メール送信を一時停止しています' });
    await notice.getByRole('button', { name: '送信を再開' }).click();
    await notice.waitFor({ state: 'detached' });
    await page.getByText('送信を再開しました').first().waitFor();
    await page.screenshot({ path: join(shots, 'breaker-resumed.png') });
    const after = await snapshot();
    check(after.options.sendPause === null, JSON.stringify(after.options.sendPause));
    check(after.activities.some((a) => a.detail === '送信を再開しました'), 'no resume activity');
    await page.close();
  });

  return {
    async close() {
      await ui?.close();
      await server?.stop();
      server?.cleanUp();
    },
  };
}
