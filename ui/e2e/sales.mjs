// Browser tests of the sales screens against the demonstration data: the company list and
// detail, the call list, e-mail review and form sending.
import { check, expectVisible } from './checks.mjs';
import { inSendWindow, localDay, shownStamp } from './local-time.mjs';
import { heading, navItem, screenshots } from './screens.mjs';

/** Whether the demonstration company may be written to (no refusal, not suppressed). */
function sendable(company, suppressions) {
  if (company.salesRefusal || company.unsubscribed) return false;
  const values = new Set(suppressions.map((s) => s.value.toLowerCase()));
  return !values.has(company.name.toLowerCase()) && !company.emails.some((e) => values.has(e.toLowerCase()) || values.has(e.split('@')[1]));
}

export function registerSalesTests({ test, openPage, server, shots }) {
  const shot = screenshots(shots, { fullPage: true });
  const badgeOf = async (page, label) => {
    const badge = navItem(page, label).getByTestId('nav-badge');
    return (await badge.count()) === 0 ? 0 : Number(await badge.textContent());
  };

  test('company list: search by phone, select all, bulk status change', async () => {
    const demo = await server.json('/api/bootstrap');
    const target = demo.companies.find((c) => c.phones.length > 0);
    const page = await openPage('/companies');
    await expectVisible(heading(page, '企業一覧'));
    await shot(page, 'sales-companies');
    await page.getByPlaceholder('社名・住所・電話で検索').fill(target.phones[0]);
    await expectVisible(page.getByRole('link', { name: target.name, exact: true }));
    await page.getByRole('checkbox', { name: '表示中の企業をすべて選択' }).check({ force: true });
    await expectVisible(page.getByText(/^\d+ 社を選択中$/));
    await page.getByPlaceholder('社名・住所・電話で検索').fill('');
    const header = page.getByRole('checkbox', { name: '表示中の企業をすべて選択' });
    check(await header.evaluate((el) => el.indeterminate || el.getAttribute('data-indeterminate') === 'true'), 'the header box is not indeterminate');
    await shot(page, 'sales-companies-selected');
    await page.getByRole('button', { name: 'ステータス変更' }).click();
    await page.getByRole('menuitem', { name: '商談中' }).click();
    await expectVisible(page.getByText(/社を更新しました/));
    const after = await server.json('/api/bootstrap');
    check(after.companies.find((c) => c.id === target.id).status === '商談中', 'the status did not change');
    await page.close();
  });

  test('a call logged as NG takes the company off the call list and its badge', async () => {
    const demo = await server.json('/api/bootstrap');
    const ng = new Set(demo.suppressions.filter((s) => s.kind === '電話番号').map((s) => s.value));
    const due = demo.companies.filter(
      (c) => c.nextCallAt && c.nextCallAt.slice(0, 10) <= localDay() && !c.callNg && c.phones.length && !c.phones.some((p) => ng.has(p)),
    );
    check(due.length > 0, 'no company is due today in the demonstration data');
    const target = due[0];
    const page = await openPage('/calls');
    await expectVisible(heading(page, '架電リスト'));
    const before = await badgeOf(page, '架電リスト');
    await shot(page, 'sales-calls');
    const row = page.getByRole('row').filter({ hasText: target.name });
    await row.getByRole('button', { name: '記録' }).click();
    const dialog = page.getByRole('dialog', { name: `架電記録：${target.name}` });
    await expectVisible(dialog);
    await dialog.getByRole('combobox', { name: /^結果/ }).click();
    await page.getByRole('option', { name: 'NG（以後架電しない）' }).click();
    await expectVisible(dialog.getByText(/NG を記録すると/));
    await dialog.getByLabel('メモ').fill('先方より今後の連絡不要との申し出');
    await shot(page, 'sales-call-dialog');
    await dialog.getByRole('button', { name: '記録する' }).click();
    await expectVisible(page.getByText('架電を記録しました'));
    await page.getByRole('row').filter({ hasText: target.name }).waitFor({ state: 'detached', timeout: 10000 });
    const after = await badgeOf(page, '架電リスト');
    check(after === before - 1, `the badge went from ${before} to ${after}`);
    await page.close();
  });

  test('an e-mail edited and approved waits under 送信予約 with its slot, and can be cancelled', async () => {
    const demo = await server.json('/api/bootstrap');
    const draft = demo.messages.find((m) => {
      const company = demo.companies.find((c) => c.id === m.companyId);
      return m.channel === 'email' && m.status === '下書き' && company && sendable(company, demo.suppressions);
    });
    check(draft, 'no sendable e-mail draft in the demonstration data');
    const company = demo.companies.find((c) => c.id === draft.companyId);
    const page = await openPage(`/companies/${company.id}`);
    await expectVisible(heading(page, company.name));
    await shot(page, 'sales-detail');
    await page.locator('button', { hasText: /^編集$/ }).first().click();
    const body = page.getByRole('textbox', { name: '本文' });
    await body.fill(`${draft.body}\n追伸: ブラウザテストで編集しました。`);
    await expectVisible(page.getByText(/^\d+ 文字$/));
    await shot(page, 'sales-detail-editing');
    await page.getByRole('button', { name: '保存' }).click();
    await expectVisible(page.getByText('文面を保存しました'));
    await page.getByRole('button', { name: '承認して送信予約' }).first().click();
    const dialog = page.getByRole('dialog', { name: '承認して送信予約' });
    await expectVisible(dialog);
    // The demonstration account has no sending account: approving is allowed, and said not to send.
    await expectVisible(dialog.getByText('メール送信: 未登録 — 承認したメールは送信されません'));
    await shot(page, 'sales-approve-dialog');
    await dialog.getByRole('button', { name: '承認する' }).click();
    await expectVisible(page.getByText('承認して送信予約しました'));
    const saved = (await server.json('/api/bootstrap')).messages.find((m) => m.id === draft.id);
    check(saved.status === '送信予約' && saved.body.includes('ブラウザテストで編集しました'), `message is ${saved.status}`);

    await page.goto(page.url().replace(/#.*/, '#/mail'));
    await expectVisible(heading(page, 'メール配信'));
    await page.getByRole('tab', { name: /^送信予約/ }).click();
    const row = page.getByRole('row').filter({ hasText: company.name }).filter({ hasText: saved.subject.slice(0, 10) });
    await expectVisible(row.first());
    // The time the queue will really send it: not before the approved time, inside the window.
    const shown = (await row.first().locator('td').nth(2).textContent()).trim();
    const { rules } = await server.json('/api/bootstrap');
    check(shown >= shownStamp(saved.scheduledAt) && inSendWindow(rules, shown), `shown ${shown}, approved ${saved.scheduledAt}`);
    await shot(page, 'sales-mail-scheduled');
    await row.first().getByRole('button', { name: '取消' }).click();
    await expectVisible(page.getByText('送信予約を取り消しました'));
    const cancelled = (await server.json('/api/bootstrap')).messages.find((m) => m.id === draft.id);
    check(cancelled.status !== '送信予約', 'the message is still scheduled');
    await page.close();
  });

  test('e-mail review drawer and bulk approval', async () => {
    const page = await openPage('/mail');
    await expectVisible(heading(page, 'メール配信'));
    await shot(page, 'sales-mail');
    await page.getByRole('button', { name: '確認' }).first().click();
    await expectVisible(page.getByRole('dialog', { name: 'メールの確認' }));
    await shot(page, 'sales-mail-review');
    await page.keyboard.press('Escape');
    const boxes = page.getByRole('checkbox', { name: /を選択$/ });
    const enabled = [];
    for (let i = 0; i < (await boxes.count()); i += 1) if (await boxes.nth(i).isEnabled()) enabled.push(boxes.nth(i));
    check(enabled.length > 0, 'no draft can be selected');
    await enabled[0].check({ force: true });
    await page.getByRole('button', { name: '選択した 1 件を承認して送信予約' }).click();
    const confirm = page.getByRole('dialog', { name: '一括承認の確認' });
    await expectVisible(confirm.getByText(/ に送信$/));
    await confirm.getByRole('button', { name: '承認して送信予約' }).click();
    await expectVisible(page.getByText('1 件を承認し送信予約しました'));
    await page.close();
  });

  test('a form text recorded as sent', async () => {
    const demo = await server.json('/api/bootstrap');
    const form = demo.messages.find((m) => {
      const company = demo.companies.find((c) => c.id === m.companyId);
      return m.channel === 'form' && m.status === '下書き' && company && sendable(company, demo.suppressions);
    });
    check(form, 'no sendable form draft in the demonstration data');
    const company = demo.companies.find((c) => c.id === form.companyId);
    const page = await openPage('/forms');
    await expectVisible(heading(page, 'フォーム送信'));
    await page.getByRole('button').filter({ hasText: company.name }).first().click();
    await expectVisible(page.getByRole('link', { name: company.name }));
    await shot(page, 'sales-forms');
    await page.getByRole('button', { name: '送信済みにする' }).click();
    await expectVisible(page.getByText(`${company.name} をフォーム送信済みにしました`));
    const after = (await server.json('/api/bootstrap')).messages.find((m) => m.id === form.id);
    check(after.status === '送信済み' && after.sentAt, `form is ${after.status}`);
    await page.close();
  });

  test('a sales-refusal warning cleared with a reason shows in the history', async () => {
    const demo = await server.json('/api/bootstrap');
    const company = demo.companies.find((c) => c.salesRefusal);
    check(company, 'no company with a sales-refusal notice in the demonstration data');
    const page = await openPage(`/companies/${company.id}`);
    await expectVisible(heading(page, company.name));
    await expectVisible(page.getByText('営業お断りの表記があります'));
    await page.getByRole('button', { name: 'その他' }).click();
    await page.getByRole('menuitem', { name: '営業お断り警告を解除（理由を記録）' }).click();
    const dialog = page.getByRole('dialog', { name: '営業お断り警告の解除' });
    await dialog.getByLabel('解除する理由').fill('先方担当者から資料送付の了承を得た');
    await shot(page, 'sales-clear-refusal');
    await dialog.getByRole('button', { name: '解除する' }).click();
    await page.getByText('営業お断りの表記があります').waitFor({ state: 'detached', timeout: 10000 });
    await page.getByRole('tab', { name: /^活動履歴/ }).click();
    await expectVisible(page.getByText('警告解除', { exact: true }).first());
    await expectVisible(page.getByText(/先方担当者から資料送付の了承を得た/).first());
    await shot(page, 'sales-detail-history');
    await page.close();
  });
}
