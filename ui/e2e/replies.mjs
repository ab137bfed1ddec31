// Browser test of replies: the demonstration account sends its due e-mail through the real SMTP
// server, a person's answer arrives in the Dovecot inbox, the inbox check reads it, and the
// dashboard shows it as a new reply (the activity log names who answered).
import { join } from 'node:path';
import { freePort, LocalServer, serveInterface, sleep } from './harness.mjs';
import { kMailPassword, kMailUser, startMailServers } from './mail-servers.mjs';

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const pad = (n) => String(n).padStart(2, '0');
const stampOf = (d) =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(d.getHours())}:${pad(d.getMinutes())}`;

function answer(from, body) {
  return [
    `From: ${from}`,
    'To: sales@sample-kaikei.jp',
    'Subject: Re: ご案内',
    'MIME-Version: 1.0',
    'Content-Type: text/plain; charset=utf-8',
    'Content-Transfer-Encoding: 8bit',
    '',
    body,
  ].join('\r\n');
}

/** Registers the tests on `test`; `close` ends what they started. */
export function replyTests({ test, context, binary, dist, shots }) {
  let mail;
  let server;
  let ui;

  async function openPage(route, { width = 1280, height = 900, scheme = 'light' } = {}) {
    const page = await context.newPage();
    await page.setViewportSize({ width, height });
    await page.emulateMedia({ colorScheme: scheme });
    await page.goto(`${ui.origin}/#${route}`);
    await page.getByRole('heading', { level: 2 }).first().waitFor({ timeout: 15000 });
    return page;
  }

  test('replies: an answer to a sent e-mail is counted on the dashboard', async () => {
    mail = await startMailServers();
    const uiPort = await freePort();
    server = new LocalServer({
      binary,
      port: await freePort(),
      origin: `http://127.0.0.1:${uiPort}`,
      env: { ...mail.serverEnv(), WORKER_ENABLED: 'false', WORKER_INTERVAL: '0.2', MAIL_DRY_RUN: 'false' },
    });
    // The account and the rules go in before the worker runs: a first pass without an account
    // would draw the demo's pause of minutes before the next send.
    await server.start();
    const put = (path, body) => server.json(path, { method: 'PUT', body: JSON.stringify(body) });
    const started = stampOf(new Date());
    await put('/api/credentials/smtp', {
      smtp: {
        host: mail.smtpHost, port: mail.smtpPort, user: kMailUser, password: kMailPassword,
        from: 'sales@sample-kaikei.jp', imapHost: mail.imapHost,
      },
    });
    await put('/api/settings/rules', {
      weekdaysOnly: false, startHour: 0, endHour: 24, perHour: 200, perDay: 2000, minIntervalSec: 0, maxIntervalSec: 0,
    });
    await server.stop();
    server.env.WORKER_ENABLED = 'true';
    await server.start();
    ui = await serveInterface({ serverUrl: server.url, token: server.token, port: uiPort, root: dist });

    let sent;
    for (let i = 0; i < 60 && !sent; i += 1) {
      await sleep(500);
      const { messages } = await server.json('/api/bootstrap');
      sent = messages.find((m) => m.channel === 'email' && m.status === '送信済み' && m.sentAt >= started);
    }
    check(sent, 'no demonstration e-mail was sent');
    mail.deliver(answer(sent.to, '資料を拝見しました。\r\n来週、詳しくお話を伺えますか。\r\n\r\n> ご案内です\r\n'));
    const checked = await server.json('/api/bounces/check', { method: 'POST', body: '{}' });
    check(checked.error === '', `the inbox check failed: ${JSON.stringify(checked)}`);
    const { replyStats } = await server.json('/api/bootstrap');
    check(replyStats.count === 1, `replyStats ${JSON.stringify(replyStats)}`);

    for (const [scheme, width] of [['light', 1280], ['dark', 1280], ['light', 390], ['dark', 390]]) {
      const page = await openPage('/', { width, scheme });
      const link = page.getByRole('link', { name: '新しい返信を活動履歴で見る' });
      await page.getByText('新しい返信（直近7日）').waitFor();
      check((await link.textContent()) === '1 件', `the count shows ${await link.textContent()}`);
      await link.scrollIntoViewIfNeeded();
      const size = width > 500 ? 'wide' : 'narrow';
      await page.screenshot({ path: join(shots, `dashboard-new-replies-${size}-${scheme}.png`), fullPage: false });
      if (scheme === 'light' && size === 'wide') {
        await link.click();
        await page.getByRole('heading', { level: 2, name: '活動履歴' }).waitFor();
        await page.getByText(`${sent.to} から返信がありました（件名: Re: ご案内）: 資料を拝見しました。来週、詳しくお話を伺えますか。`).waitFor();
        await page.screenshot({ path: join(shots, 'activities-reply.png') });
      }
      await page.close();
    }
  });

  return {
    async close() {
      await ui?.close();
      await server?.stop();
      server?.cleanUp();
      await mail?.stop();
    },
  };
}
