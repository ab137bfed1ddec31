// Browser test of where each e-mail address was found: a real collection reads the fixture sites
// through a kovanta-server whose worker runs against kovanta-fakes, and the company detail shows
// the page and the day beside each address.
import { check } from './checks.mjs';
import { kFakeKeys } from './fakes.mjs';
import { sleep } from './harness.mjs';
import { localDay, shownStamp } from './local-time.mjs';
import { inEachLook, screenshots } from './screens.mjs';
import { Stack } from './stack.mjs';

const kCompany = '大和精機株式会社';

/** Registers the tests on `test`; `close` ends what they started. */
export function evidenceTests({ test, context, binary, dist, shots }) {
  const stack = new Stack({ context, binary, dist });
  const shoot = screenshots(shots, { fullPage: true });

  test('evidence: a collected company shows 掲載元 beside each address and 手入力 for a typed one', async () => {
    const fakes = await stack.startFakes();
    const server = await stack.start({ demo: false, env: fakes.serverEnv() });
    const answer = await server.json('/api/credentials/serper', { method: 'PUT', body: JSON.stringify({ value: kFakeKeys.serper }) });
    check(answer.status === '接続OK', `serper: ${answer.status} ${answer.message}`);

    const site = `http://yamato-seiki.localhost:${new URL(fakes.url).port}`;
    await fakes.configure({
      serper: {
        places: {
          '*': [{ title: kCompany, address: '兵庫県神戸市西区1-1', phoneNumber: '078-123-4567', category: '製造業', website: `${site}/` }],
        },
      },
    });
    const job = await server.json('/api/jobs/places', {
      method: 'POST',
      body: JSON.stringify({ keywords: ['精密部品'], areas: ['神戸市西区'], ai: false }),
    });
    let finished;
    for (let i = 0; i < 120 && !finished; i += 1) {
      finished = (await server.json('/api/bootstrap')).jobs.find((j) => j.id === job.id && j.finishedAt);
      if (!finished) await sleep(250);
    }
    check(finished?.status === '完了', `the collection ended ${JSON.stringify(finished)}`);
    const company = (await server.json('/api/bootstrap')).companies.find((c) => c.name === kCompany);
    check(company, `${kCompany} was not collected`);
    await server.json(`/api/companies/${company.id}/contacts`, {
      method: 'POST',
      body: JSON.stringify({ name: '山田 花子', email: 'hanako@yamato-seiki.co.jp' }),
    });

    const today = shownStamp(localDay());
    const expected = [
      ['info@yamato-seiki.co.jp', `${site}/`],
      ['saiyo@yamato-seiki.co.jp', `${site}/company/`],
      ['sales@yamato-seiki.co.jp', `${site}/company/`],
    ];
    const openDetail = (look) => stack.openPage(`/companies/${company.id}`, { ...look, heading: kCompany });
    await inEachLook(openDetail, async (page, { suffix }) => {
      const entries = page.getByTestId('email-source');
      check((await entries.count()) === expected.length, `${await entries.count()} addresses shown`);
      for (const [i, [email, pageUrl]] of expected.entries()) {
        const entry = entries.nth(i);
        const text = await entry.textContent();
        check(text === `${email}掲載元 ${pageUrl} （${today}）`, `address ${i + 1}: ${text}`);
        const link = entry.getByRole('link', { name: pageUrl });
        check((await link.getAttribute('href')) === pageUrl && (await link.getAttribute('target')) === '_blank', `link of ${email}`);
      }
      const contact = page.getByRole('link', { name: 'hanako@yamato-seiki.co.jp' }).locator('xpath=..');
      check((await contact.textContent()) === 'hanako@yamato-seiki.co.jp手入力', `contact: ${await contact.textContent()}`);
      await shoot(page, `evidence-${suffix}`);
    });
  });

  return stack;
}
