// Browser tests of the first-run wizard, the settings and the suppression list against a
// kovanta-server that starts from an empty data folder, with kovanta-fakes for the paid
// services and real SMTP and IMAP servers for the mail account.
import { check } from './checks.mjs';
import { kFakeKeys } from './fakes.mjs';
import { freePort, sleep } from './harness.mjs';
import { localStamp, shownStamp } from './local-time.mjs';
import { kMailPassword, kMailUser } from './mail-servers.mjs';
import { heading, inEachLook, screenshots } from './screens.mjs';
import { checkAccessibility } from './accessibility.mjs';
import { Stack } from './stack.mjs';

/** The office laptop the first hour is tried on. */
const kOfficeLaptop = { width: 1366, height: 768 };

const kCompany = 'テスト商事株式会社';
const kCompanyDomain = 'osaka-test-shoji.co.jp';

/** The badge of a key or mail account in the state `text`. */
const statusBadge = (page, text) => page.locator('.mantine-Badge-root').filter({ hasText: new RegExp(`^${text}$`) }).first();

/** The first `startHour`:00 at or after ten minutes from now (a window that excludes now). */
function slotAt(startHour) {
  const t = new Date(Date.now() + 10 * 60 * 1000);
  const slot = new Date(t.getFullYear(), t.getMonth(), t.getDate(), startHour, 0);
  if (slot < t) slot.setDate(slot.getDate() + 1);
  return slot;
}

/** Registers the tests on `test`; `close` ends what they started. */
export function settingsTests({ test, context, binary, dist, shots }) {
  const stack = new Stack({ context, binary, dist });
  const shoot = screenshots(shots);
  const snapshot = () => stack.snapshot();
  const serviceOf = async (key) => (await snapshot()).services.find((s) => s.key === key);

  test('settings: an empty data folder, the outside services faked and real mail servers', async () => {
    const fakes = await stack.startFakes();
    const mail = await stack.startMailServers();
    await stack.start({ demo: false, env: { ...fakes.serverEnv(), ...mail.serverEnv() } });
    const start = await snapshot();
    check(!start.setupDone && start.companies.length === 0 && start.profiles.length === 0, 'the data folder is not empty');
  });

  test('settings: the wizard at 1366×768 runs from the banner to the end, a failing mail account named on its last screen', async () => {
    const page = await stack.openPage('/', kOfficeLaptop);
    const banner = page.getByRole('status').filter({ hasText: '初期設定を開く' });
    await banner.getByText(/^会社情報: 未入力 — /).waitFor();
    await checkAccessibility(page, 'banner on an empty account');
    await banner.getByRole('link', { name: '初期設定を開く' }).click();
    await heading(page, '初期設定').waitFor();
    const next = page.getByRole('button', { name: '次へ' });

    await page.getByLabel('会社名').fill('株式会社サンプル会計');
    await page.getByLabel('あなたのお名前（活動履歴・架電記録の担当者に表示）').fill('山田 太郎');
    await page.getByLabel('住所（メールの送信者表示に使用）').fill('東京都渋谷区道玄坂1-2-3');
    await page.getByLabel('電話番号').fill('03-0000-0000');
    await page.getByLabel('問い合わせ用メール').fill('info@sample-kaikei.example.jp');
    await shoot(page, 'setup-company');
    await next.click();
    await page.getByText('保存しました').first().waitFor();

    // A key pasted with blanks and a line break around it is stored without them.
    const keyField = page.getByLabel('APIキー / ID');
    const saveKey = page.getByRole('button', { name: '保存して接続テスト' });
    await page.getByText('ダッシュボードの「API Key」をコピー').waitFor();
    await keyField.fill(`  ${kFakeKeys.serper}\n`);
    await saveKey.click();
    await statusBadge(page, '接続OK').waitFor();
    check((await keyField.inputValue()) === '', 'the accepted key stays in the field');
    await next.click();

    // The doubles refuse a wrong key: the message stands under the field and the key stays.
    await page.getByText('「APIキーを作成」をクリック').waitFor();
    await keyField.fill('wrong-gemini-key');
    await saveKey.click();
    await statusBadge(page, 'エラー').waitFor();
    const refused = (await serviceOf('gemini')).message;
    check(refused !== '', 'the refused key has no message');
    await page.getByText(refused, { exact: true }).first().waitFor();
    check((await keyField.inputValue()) === 'wrong-gemini-key', 'the refused key was emptied');
    await shoot(page, 'setup-key-refused');
    await keyField.fill(kFakeKeys.gemini);
    await saveKey.click();
    await statusBadge(page, '接続OK').waitFor();
    await next.click();

    await page.getByRole('button', { name: '申請済み・発行待ちにする' }).click();
    await statusBadge(page, '発行待ち').waitFor();
    await shoot(page, 'setup-nta-pending');
    await next.click();

    // First an account whose server does not answer: the wizard's last screen names it.
    const { mail } = stack;
    await page.getByRole('combobox', { name: 'メールサービス' }).click();
    await page.getByRole('option', { name: 'その他（手入力）' }).click();
    await page.getByLabel('SMTPサーバー').fill('127.0.0.1');
    await page.getByLabel('ポート').fill(String(await freePort()));
    await page.getByLabel('ユーザー名', { exact: true }).fill(kMailUser);
    await page.getByLabel('パスワード', { exact: true }).fill(kMailPassword);
    await page.getByLabel('送信元アドレス').fill('sales@sample-kaikei.example.jp');
    await saveKey.click();
    await statusBadge(page, 'エラー').waitFor({ timeout: 30000 });
    await next.click();
    await page.getByLabel('サービス名').fill('クラウド記帳代行');
    await next.click();
    const failed = page.getByText(/^メール送信: 接続できません（[A-Za-z]+）— 承認したメールは送信されません$/);
    await failed.waitFor();
    await page.getByText('まだ使えない機能があります').waitFor();
    await checkAccessibility(page, 'wizard summary with a failed mail account');
    await shoot(page, 'setup-summary-mail-failed-1366-light');
    await page.getByRole('button', { name: 'メール送信を設定する' }).click();

    await page.getByLabel('SMTPサーバー').fill(mail.smtpHost);
    await page.getByLabel('ポート').fill(String(mail.smtpPort));
    await page.getByLabel('ユーザー名', { exact: true }).fill(kMailUser);
    await page.getByLabel('パスワード', { exact: true }).fill(kMailPassword);
    await page.getByLabel('送信元アドレス').fill('sales@sample-kaikei.example.jp');
    await page.getByRole('button', { name: /詳細設定/ }).click();
    await page.getByLabel('受信サーバー（IMAP・任意）').fill(mail.imapHost);
    await saveKey.click();
    await statusBadge(page, '接続OK').waitFor({ timeout: 20000 });
    check((await page.getByLabel('パスワード', { exact: true }).inputValue()) === '', 'the password stays shown');
    await shoot(page, 'setup-smtp', { fullPage: true });
    await next.click();

    await page.getByLabel('サービス名').fill('クラウド記帳代行');
    await page.getByLabel('想定顧客').fill('神戸の中小企業');
    await page.getByLabel('強み（1行に1つ）').fill('月額1万円から\n\n 税理士が確認 ');
    await page.getByLabel('次のアクション（CTA）').fill('15分のオンライン面談');
    await next.click();
    await page.getByText('初期設定が完了しました').waitFor();
    check((await failed.count()) === 0, 'the mail account is still named as failing');
    await shoot(page, 'setup-done');
    await page.getByRole('button', { name: 'はじめる' }).click();
    await heading(page, 'ダッシュボード').waitFor();
    await page.getByRole('status').filter({ hasText: '初期設定を開く' }).waitFor({ state: 'detached' });
    await shoot(page, 'setup-banner-gone');

    const after = await snapshot();
    check(after.setupDone && after.tenant.name === '株式会社サンプル会計', JSON.stringify(after.tenant));
    const status = Object.fromEntries(after.services.map((s) => [s.key, s.status]));
    check(status.serper === '接続OK' && status.gemini === '接続OK' && status.nta === '発行待ち' && status.smtp === '接続OK',
      JSON.stringify(status));
    check(!JSON.stringify(after.services).includes(kFakeKeys.gemini), 'a key is shown back in full');
    const [profile] = after.profiles;
    check(after.profiles.length === 1 && profile.name === 'クラウド記帳代行' && profile.tone === '丁寧かつ簡潔' && profile.active,
      JSON.stringify(after.profiles));
    check(JSON.stringify(profile.strengths) === '["月額1万円から","税理士が確認"]', JSON.stringify(profile.strengths));
    await page.close();
  });

  test('settings: the mailbox test reaches 受信OK through the 10-second poll', async () => {
    const page = await stack.openPage('/settings');
    const card = page.getByText('送受信テスト', { exact: true }).locator('xpath=ancestor::div[contains(@class,"mantine-Card-root")]');
    await card.getByRole('button', { name: 'テストメールを送る' }).click();
    const state = card.getByTestId('mail-test-state');
    await state.getByText('受信待ち').waitFor();
    check(await card.getByRole('button', { name: 'テストメールを送る' }).isDisabled(), 'sending again is possible while waiting');
    await card.getByText('10秒ごとに受信箱を確認しています（5分届かなければ「未着」になります）').waitFor();
    await shoot(page, 'settings-mail-test-waiting');
    await state.getByText('受信OK').waitFor({ timeout: 35000 });
    check(/^受信OKsender@example\.jp 宛て ・ 送信 .+ ・ 受信確認 .+$/.test(await state.textContent()), await state.textContent());
    const { mail } = stack;
    check(mail.delivered() === 1, `${mail.delivered()} messages in the mailbox`);
    await shoot(page, 'settings-mail-test-received');
    await page.close();
  });

  test('settings: the sending rules appear on the e-mail page and in the slot of an approval', async () => {
    // One company with an e-mail address and its AI draft, through the doubles.
    const port = new URL(stack.fakes.url).port;
    const csv = `企業名,住所,URL\n${kCompany},大阪府大阪市北区1-1,http://enrich-osaka.localhost:${port}/\n`;
    await stack.server.importCsv(csv, { ai: true });
    let drafts = [];
    for (let i = 0; i < 120 && drafts.length === 0; i += 1) {
      await sleep(500);
      drafts = (await snapshot()).messages.filter((m) => m.channel === 'email' && m.status === '下書き');
    }
    check(drafts.length === 1, `${drafts.length} e-mail drafts after the import`);

    // A one-hour window three hours ahead: the next slot is its start, whatever the time now.
    const startHour = (new Date().getHours() + 3) % 24;
    const page = await stack.openPage('/settings?tab=rules');
    await page.getByRole('tab', { name: '配信ルール', selected: true }).waitFor();
    await page.getByLabel('平日のみ送信').uncheck({ force: true });
    const from = page.getByRole('slider', { name: '開始時刻' });
    const to = page.getByRole('slider', { name: '終了時刻' });
    // The end goes to 24 first, so that the start can move anywhere below it.
    const { rules } = await snapshot();
    for (let i = rules.endHour; i < 24; i += 1) await to.press('ArrowRight');
    for (let i = rules.startHour; i < startHour; i += 1) await from.press('ArrowRight');
    for (let i = rules.startHour; i > startHour; i -= 1) await from.press('ArrowLeft');
    for (let i = 24; i > startHour + 1; i -= 1) await to.press('ArrowLeft');
    await page.getByTestId('send-window').getByText(`送信する時間帯：${startHour}:00〜${startHour + 1}:00`).waitFor();
    await page.getByLabel('1時間あたりの上限').fill('7');
    await page.getByLabel('1日あたりの上限').fill('70');
    await page.getByLabel('送信間隔の最小（秒）').fill('90');
    await page.getByLabel('送信間隔の最大（秒）').fill('150');
    await shoot(page, 'settings-rules', { fullPage: true });
    await page.getByRole('button', { name: '保存', exact: true }).click();
    await page.getByText('配信ルールを保存しました').waitFor();

    await stack.goto(page, '/mail');
    await heading(page, 'メール配信').waitFor();
    for (const text of [`毎日 ${startHour}:00〜${startHour + 1}:00`, '上限 7通/時・70通/日', '送信間隔 1.5〜2.5分（ランダム）', '本日の送信 0 / 70']) {
      await page.getByText(text, { exact: true }).waitFor();
    }
    await page.getByRole('button', { name: '確認' }).first().click();
    const drawer = page.getByRole('dialog', { name: 'メールの確認' });
    await drawer.getByRole('button', { name: '承認して送信予約' }).click();
    await page.getByText('承認して送信予約しました').waitFor();
    await page.getByRole('tab', { name: '送信予約（1）' }).click();
    const slot = shownStamp(localStamp(slotAt(startHour)));
    await page.getByRole('row').filter({ hasText: kCompany }).getByText(slot).waitFor();
    await shoot(page, 'mail-scheduled-slot', { fullPage: true });
    await page.close();
  });

  test('settings: a domain suppression warns on its company until it is removed', async () => {
    const page = await stack.openPage('/suppressions');
    // The page header's button; the dialog's own comes later in the document.
    const register = page.getByRole('button', { name: '登録' }).first();
    await register.click();
    const dialog = page.getByRole('dialog', { name: '配信停止・お断りを登録' });
    await dialog.getByLabel('種類', { exact: true }).click();
    await page.getByRole('option', { name: 'ドメイン' }).click();
    await dialog.getByLabel('対象').fill(kCompanyDomain);
    await dialog.getByRole('button', { name: '登録' }).click();
    await page.getByText('配信停止リストに登録しました').waitFor();
    await page.getByRole('row').filter({ hasText: kCompanyDomain }).waitFor();
    await shoot(page, 'suppressions-domain', { fullPage: true });

    // The same entry again is refused in the dialog, and the typed value stays.
    await register.click();
    await dialog.getByLabel('種類', { exact: true }).click();
    await page.getByRole('option', { name: 'ドメイン' }).click();
    await dialog.getByLabel('対象').fill(kCompanyDomain.toUpperCase());
    await dialog.getByText('すでに登録されています').waitFor();
    check(await dialog.getByRole('button', { name: '登録' }).isDisabled(), 'a duplicate can be registered');
    await page.keyboard.press('Escape');

    await stack.goto(page, '/companies');
    const row = page.getByRole('row').filter({ hasText: kCompany });
    // The warning is an icon named 配信停止 beside the company name.
    await row.getByRole('img', { name: '配信停止' }).waitFor();
    await shoot(page, 'companies-suppressed', { fullPage: true });

    await stack.goto(page, '/suppressions');
    await page.getByRole('row').filter({ hasText: kCompanyDomain }).getByRole('button').click();
    await page.getByRole('row').filter({ hasText: kCompanyDomain }).waitFor({ state: 'detached' });
    await stack.goto(page, '/companies');
    await row.waitFor();
    check((await row.getByRole('img', { name: '配信停止' }).count()) === 0, 'the warning stayed after the removal');
    check((await snapshot()).suppressions.length === 0, 'the suppression is still stored');
    await page.close();
  });

  test('settings: screenshots of the settings tabs and the wizard, wide and narrow, light and dark', async () => {
    const tabs = ['services', 'ai', 'rules', 'custom', 'company'];
    await inEachLook((look) => stack.openPage('/settings', look), async (page, { suffix }) => {
      for (const tab of tabs) {
        await stack.goto(page, `/settings?tab=${tab}`);
        await heading(page, '設定').waitFor();
        await shoot(page, `settings-${tab}-${suffix}`, { fullPage: true });
      }
      await stack.goto(page, '/setup');
      await heading(page, '初期設定').waitFor();
      await shoot(page, `setup-${suffix}`, { fullPage: true });
    });
  });

  return stack;
}
