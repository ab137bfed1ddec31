// Browser test of replies: the demonstration account sends its due e-mail through the real SMTP
// server, a person's answer arrives in the Dovecot inbox, the inbox check reads it, and the
// dashboard shows it as a new reply (the activity log names who answered).
import { check } from './checks.mjs';
import { sleep } from './harness.mjs';
import { localStamp } from './local-time.mjs';
import { kMailPassword, kMailUser } from './mail-servers.mjs';
import { heading, inEachLook, kNarrow, screenshots } from './screens.mjs';
import { Stack } from './stack.mjs';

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
  const stack = new Stack({ context, binary, dist });
  const shoot = screenshots(shots);

  test('replies: an answer to a sent e-mail is counted on the dashboard', async () => {
    const mail = await stack.startMailServers();
    let started;
    // The account and the rules go in before the worker runs: a first pass without an account
    // would draw the demo's pause of minutes before the next send.
    const server = await stack.start({
      env: { ...mail.serverEnv(), WORKER_INTERVAL: '0.2', MAIL_DRY_RUN: 'false' },
      beforeWorker: async (first) => {
        started = localStamp();
        const put = (path, body) => first.json(path, { method: 'PUT', body: JSON.stringify(body) });
        await put('/api/credentials/smtp', {
          smtp: {
            host: mail.smtpHost, port: mail.smtpPort, user: kMailUser, password: kMailPassword,
            from: 'sales@sample-kaikei.jp', imapHost: mail.imapHost,
          },
        });
        await put('/api/settings/rules', {
          weekdaysOnly: false, startHour: 0, endHour: 24, perHour: 200, perDay: 2000, minIntervalSec: 0, maxIntervalSec: 0,
        });
      },
    });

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

    // The narrow window is as tall as the wide one here.
    await inEachLook((look) => stack.openPage('/', look), async (page, { size, scheme, suffix }) => {
      const link = page.getByRole('link', { name: '新しい返信 1 件を活動履歴で見る' });
      await page.getByText('新しい返信（直近7日）').waitFor();
      check((await link.textContent()) === '1 件', `the count shows ${await link.textContent()}`);
      await link.scrollIntoViewIfNeeded();
      await shoot(page, `dashboard-new-replies-${suffix}`);
      if (scheme === 'light' && size === 'wide') {
        await link.click();
        await heading(page, '活動履歴').waitFor();
        await page.getByText(`${sent.to} から返信がありました（件名: Re: ご案内）: 資料を拝見しました。来週、詳しくお話を伺えますか。`).waitFor();
        await shoot(page, 'activities-reply');
      }
    }, { narrow: { ...kNarrow, height: 900 } });

    // A reply that may or may not ask to stop waits for the user; 送信を続ける lets mail go on.
    mail.deliver(answer(sent.to, 'ご提案の件、不要です。\r\n来月また連絡します。\r\n'));
    const again = await server.json('/api/bounces/check', { method: 'POST', body: '{}' });
    check(again.error === '', `the second inbox check failed: ${JSON.stringify(again)}`);
    const { heldReplies } = await server.json('/api/bootstrap');
    check(heldReplies.length === 1, `heldReplies ${JSON.stringify(heldReplies)}`);
    const page = await stack.openPage('/mail', { heading: 'メール配信' });
    try {
      const item = page.getByRole('group', { name: `${sent.to} からの返信` });
      await item.getByText('来月また連絡します。', { exact: false }).waitFor();
      await shoot(page, 'mail-held-reply');
      await item.getByRole('button', { name: '送信を続ける' }).click();
      await page.getByText('このアドレスへの送信を続けます').waitFor();
      await item.waitFor({ state: 'detached' });
    } finally {
      await page.close();
    }
    const after = await server.json('/api/bootstrap');
    check(after.heldReplies.length === 0, `still held: ${JSON.stringify(after.heldReplies)}`);
    check(
      after.activities.some((a) => a.type === '警告解除' && a.detail.startsWith(`${sent.to} からの返信を確認し`)),
      'no activity for the decision',
    );
  });

  return stack;
}
