// Browser tests of a company outside 兵庫県 (東京都渋谷区) on an office laptop's 1366×768 window:
// the collection areas start from its address, a typed unknown place is refused with its reason,
// and the e-mail page shows the times the send queue will really use, with the bulk approval's
// forecast and 「再送する」 for a failure that may be retried.
import { check } from './checks.mjs';
import { inSendWindow } from './local-time.mjs';
import { inEachLook, screenshots } from './screens.mjs';
import { Stack } from './stack.mjs';

const kLaptop = { width: 1366, height: 768 };
const kLooks = { wide: { width: 1920, height: 1080 }, narrow: kLaptop };
const kShibuya = ['渋谷区', '千代田区', '中央区', '港区', '新宿区'];

/** Registers the tests on `test`; `close` ends what they started. */
export function areaTests({ test, context, binary, dist, shots }) {
  const stack = new Stack({ context, binary, dist });
  const shoot = screenshots(shots);

  test('areas: a company in 東京都渋谷区 (demonstration data)', async () => {
    const server = await stack.start();
    await server.json('/api/settings/company', {
      method: 'PUT',
      body: JSON.stringify({ name: '株式会社渋谷テスト', address: '東京都渋谷区道玄坂1-2-3', phone: '03-0000-0000', email: 'info@shibuya.example' }),
    });
  });

  test('areas: the collection starts from Tokyo, refuses an unknown place with its reason and finds one by reading', async () => {
    const page = await stack.openPage('/collect', { heading: 'リード収集', ...kLaptop });
    const field = page.getByRole('combobox', { name: '地域' });
    // The pills of the area field alone (keywords and events have their own).
    const pills = () =>
      page.getByRole('combobox', { name: '地域' }).locator('xpath=ancestor::div[contains(@class,"mantine-TagsInput-root")]').locator('.mantine-Pill-label').allTextContents();
    check(JSON.stringify(await pills()) === JSON.stringify(kShibuya), `areas: ${await pills()}`);
    await page.getByTestId('estimate').getByText(/^検索 5 回/).waitFor();

    await field.fill('渋谷駅前');
    await field.press('Enter');
    await page.getByText('「渋谷駅前」は地名として見つかりません。都道府県または市区町村の名前で入力してください').waitFor();
    check((await field.inputValue()) === '渋谷駅前', `the typed text was lost: ${await field.inputValue()}`);
    check((await pills()).length === 5, `an unknown place was added: ${await pills()}`);
    await shoot(page, 'areas-refused-1366');

    await field.fill('よこはましなか');
    await page.getByRole('option', { name: /^横浜市中区/ }).click();
    check((await pills()).includes('横浜市中区'), `not added: ${await pills()}`);
    await page.getByTestId('estimate').getByText(/^検索 6 回/).waitFor();

    await page.getByRole('tab', { name: '新規設立・移転（国税庁）' }).click();
    const prefecture = page.getByRole('combobox', { name: '都道府県' });
    check((await prefecture.inputValue()) === '東京都', `prefecture ${await prefecture.inputValue()}`);
    await prefecture.click();
    check((await page.getByRole('option').count()) === 47, `prefectures offered: ${await page.getByRole('option').count()}`);
    await page.keyboard.press('Escape');
    await page.getByRole('tab', { name: 'ニュース（移転・新拠点）' }).click();
    check(JSON.stringify(await pills()) === '["渋谷区"]', `news areas: ${await pills()}`);
    await page.close();

    await inEachLook(
      (look) => stack.openPage('/collect', { heading: 'リード収集', ...look }),
      async (page, look) => {
        const field = page.getByRole('combobox', { name: '地域' });
        await field.fill('よこはま');
        await page.getByRole('option', { name: /^横浜市/ }).first().waitFor();
        await shoot(page, `areas-${look.suffix}`);
      },
      kLooks,
    );
  });

  test('areas: the e-mail page shows the slots the queue will use, asks before bulk approval and resends a retryable failure', async () => {
    const { rules } = await stack.snapshot();
    const page = await stack.openPage('/mail', { heading: 'メール配信', ...kLaptop });

    await page.getByRole('tab', { name: /^失敗（/ }).click();
    await page.getByText(/^SmtpError: 送信サーバーとの接続がタイムアウトしました/).waitFor();
    await page.getByText(/^宛先に届かず返送されました/).waitFor();
    check((await page.getByRole('button', { name: '再送する' }).count()) === 1, 'only the time-out may be sent again');
    await shoot(page, 'mail-failed-1366');
    await page.getByRole('button', { name: '再送する' }).click();
    await page.getByText('再送を承認し送信予約しました').waitFor();

    await page.getByRole('tab', { name: /^承認待ち（/ }).click();
    const boxes = page.getByRole('checkbox', { name: /を選択$/ });
    let chosen = 0;
    for (let i = 0; chosen < 2 && i < (await boxes.count()); i += 1) {
      if (await boxes.nth(i).isEnabled()) {
        await boxes.nth(i).check();
        chosen += 1;
      }
    }
    check(chosen === 2, 'fewer than two sendable drafts in the demonstration data');
    await page.getByRole('button', { name: '選択した 2 件を承認して送信予約' }).click();
    const dialog = page.getByRole('dialog', { name: '一括承認の確認' });
    const forecast = await dialog.getByTestId('approval-forecast').textContent();
    check(/ に送信$| に順に送信$|に分けて送信$/.test(forecast), `forecast: ${forecast}`);
    await shoot(page, 'mail-bulk-confirm-1366');
    await dialog.getByRole('button', { name: '承認して送信予約' }).click();
    await page.getByText('2 件を承認し送信予約しました').waitFor();

    const after = await stack.snapshot();
    const waiting = after.messages.filter((m) => m.channel === 'email' && m.status === '送信予約');
    check(waiting.length >= 3, `waiting: ${waiting.length}`);
    await page.getByRole('tab', { name: /^送信予約（/ }).click();
    const cells = await page.getByTestId('mail-rows').locator('tbody tr td:nth-child(3)').allTextContents();
    const shown = cells.map((t) => t.trim()).filter(Boolean);
    check(shown.length > 0 && shown.every((t) => inSendWindow(rules, t)), `times outside the window: ${shown.join(', ')}`);
    await shoot(page, 'mail-scheduled-1366', { fullPage: true });
    await page.close();

    await inEachLook(
      (look) => stack.openPage('/mail', { heading: 'メール配信', ...look }),
      async (page, look) => {
        await page.getByRole('tab', { name: /^送信予約（/ }).click();
        await shoot(page, `mail-scheduled-${look.suffix}`);
      },
      kLooks,
    );
  });

  return stack;
}
