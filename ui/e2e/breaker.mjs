// Browser tests of the circuit breaker on the e-mail page: a server whose SMTP account points at
// a port where nothing listens fails two sends in a row and pauses; the page shows the red notice
// with the reason, and 送信を再開 ends the pause.
import { check } from './checks.mjs';
import { freePort, sleep } from './harness.mjs';
import { inEachLook, screenshots } from './screens.mjs';
import { Stack } from './stack.mjs';

// The wide browser window of these tests; the narrow one is the usual.
const kWideWindow = { width: 1280, height: 800 };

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
  const stack = new Stack({ context, binary, dist });
  const shoot = screenshots(shots);
  const snapshot = () => stack.snapshot();
  const openMail = (window) => stack.openPage('/mail', { ...window, heading: 'メール配信' });

  // Approves the demo's e-mail drafts one by one until the queue pauses (a due e-mail of the
  // demonstration data may fail first and count too).
  async function approveUntilPaused() {
    const drafts = (await snapshot()).messages.filter((m) => m.channel === 'email' && m.status === '下書き');
    for (const draft of drafts) {
      try {
        await stack.server.json(`/api/messages/${draft.id}/approve`, { method: 'POST', body: JSON.stringify({ scheduledAt: '' }) });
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
    // The rules and the account go in before the worker runs: a first pass under the demo's
    // rules would draw a pause of minutes before the next send, which a later rule change does
    // not shorten.
    await stack.start({
      env: { WORKER_INTERVAL: '0.2', MAIL_DRY_RUN: 'false' },
      beforeWorker: async (server) => {
        await server.json('/api/settings/rules', { method: 'PUT', body: JSON.stringify(kOpenWindow) });
        const closed = await freePort();
        const account = { host: '127.0.0.1', port: closed, user: 'sales', password: 'pw', from: 'sales@example.jp' };
        await server.json('/api/credentials/smtp', { method: 'PUT', body: JSON.stringify({ smtp: account }) });
      },
    });
    const pause = await approveUntilPaused();
    check(pause && pause.reason.startsWith('2回続けて送信用メールサーバーへのログインまたは接続に失敗しました'), JSON.stringify(pause));
  });

  test('breaker: the red notice, wide and narrow, light and dark', async () => {
    const { reason } = (await snapshot()).options.sendPause;
    await inEachLook(openMail, async (page, { suffix }) => {
      const notice = page.getByRole('alert', { name: 'メール送信を一時停止しています' });
      await notice.waitFor();
      await notice.getByText(reason).waitFor();
      await notice.getByRole('button', { name: '送信を再開' }).waitFor();
      await shoot(page, `breaker-${suffix}`);
    }, { wide: kWideWindow });
  });

  test('breaker: 送信を再開 ends the pause and the notice goes', async () => {
    // Mail still queued for the closed port would fail twice more right after the resume and
    // pause the queue again before the page is read: take it out of the queue first.
    const queued = (await snapshot()).messages.filter((m) => m.channel === 'email' && m.status === '送信予約');
    for (const message of queued) {
      await stack.server.json(`/api/messages/${message.id}/cancel`, { method: 'POST' });
    }
    const page = await openMail(kWideWindow);
    const notice = page.getByRole('alert', { name: 'メール送信を一時停止しています' });
    await notice.getByRole('button', { name: '送信を再開' }).click();
    await notice.waitFor({ state: 'detached' });
    await page.getByText('送信を再開しました').first().waitFor();
    await shoot(page, 'breaker-resumed');
    const after = await snapshot();
    check(after.options.sendPause === null, JSON.stringify(after.options.sendPause));
    check(after.activities.some((a) => a.detail === '送信を再開しました'), 'no resume activity');
    await page.close();
  });

  return stack;
}
