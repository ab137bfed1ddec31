import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import type { Snapshot } from '../../api/types';
import { fakeFetch, json, path } from '../../test/fake-fetch';
import { openOptions, pickOption } from '../../test/pick-option';
import { renderApp } from '../../test/render-app';
import { company, message, readyAccount, snapshot, suppression } from '../../test/snapshot-fixture';

const contact = { id: 'p1', companyId: 'c1', name: '山田 太郎', department: '総務部', title: '部長', phone: '078-111-2222', email: '', note: '', createdAt: '' };
const base = company({ id: 'c1', name: '神戸精工', url: 'https://kobe.example', phones: ['078-111-2222', '078-111-2222'], contacts: [contact], salesRefusal: '営業のお電話はお断りします' });

function open(over: Partial<Snapshot> = {}, route = '/companies/c1') {
  return renderApp({ route, initial: snapshot({ companies: [base], ...over }) });
}

/** The server: every request answers `answer`, the snapshot reload answers `after`. */
function server(after: Snapshot, answer = () => json({})) {
  return fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(after) : answer()));
}

it('an unknown id says so and links back to the list', () => {
  open({}, '/companies/nope');
  expect(screen.getByText('企業が見つかりません。')).toBeInTheDocument();
  expect(screen.getByRole('link', { name: '一覧へ戻る' })).toHaveAttribute('href', '/companies');
});

it('a company without url cannot be analysed, and the panel says why', async () => {
  open({ companies: [{ ...base, url: '' }] });
  expect(screen.getByText(/公式サイトが未登録のため分析できません。/)).toBeInTheDocument();
  await userEvent.click(screen.getByRole('button', { name: 'その他' }));
  expect(await screen.findByRole('menuitem', { name: 'AIで再分析・文面作成', hidden: true })).toBeDisabled();
});

describe('contacts', () => {
  it.each([
    { name: 'only a note', fill: { メモ: '午前中が良い' }, enabled: false },
    { name: 'blanks only', fill: { 氏名: '   ', 電話番号: ' ' }, enabled: false },
    { name: 'a phone number', fill: { 電話番号: '090-1111-2222' }, enabled: true },
    { name: 'an e-mail address', fill: { メールアドレス: 'a@b.example' }, enabled: true },
  ])('a new contact with $name can be saved: $enabled', async ({ fill, enabled }) => {
    open();
    await userEvent.click(screen.getByRole('button', { name: '追加' }));
    const dialog = await screen.findByRole('dialog', { name: '担当者を追加' });
    for (const [label, text] of Object.entries(fill)) await userEvent.type(within(dialog).getByLabelText(label), text);
    expect(within(dialog).getByRole('button', { name: '保存' })).toHaveProperty('disabled', !enabled);
  });

  it('a refused save keeps the dialog open with what was typed', async () => {
    fakeFetch(() => json({ detail: '氏名・電話番号・メールアドレスのいずれかが必要です' }, 400));
    const { notices } = open();
    await userEvent.click(screen.getByRole('button', { name: '編集' }));
    const dialog = await screen.findByRole('dialog', { name: '担当者を編集' });
    await userEvent.type(within(dialog).getByLabelText('メモ'), '決裁者');
    await userEvent.click(within(dialog).getByRole('button', { name: '保存' }));
    await waitFor(() => expect(notices).toHaveLength(1));
    expect(notices[0]!.color).toBe('red');
    expect(within(dialog).getByLabelText('メモ')).toHaveValue('決裁者');
    expect(within(dialog).getByLabelText('氏名')).toHaveValue('山田 太郎');
  });
});

it('the sales-refusal warning is cleared only with a reason, which is sent', async () => {
  const { calls } = server(snapshot({ companies: [{ ...base, salesRefusal: '' }] }));
  open();
  expect(screen.getByText('営業お断りの表記があります')).toBeInTheDocument();
  await userEvent.click(screen.getByRole('button', { name: 'その他' }));
  await userEvent.click(await screen.findByRole('menuitem', { name: '営業お断り警告を解除（理由を記録）', hidden: true }));
  const dialog = await screen.findByRole('dialog', { name: '営業お断り警告の解除' });
  expect(within(dialog).getByText(/「営業のお電話はお断りします」の警告を解除すると/)).toBeInTheDocument();
  const clear = within(dialog).getByRole('button', { name: '解除する' });
  expect(clear).toBeDisabled();
  await userEvent.type(within(dialog).getByLabelText('解除する理由'), '先方から資料送付の了承');
  await userEvent.click(clear);
  await waitFor(() => expect(screen.queryByText('営業お断りの表記があります')).not.toBeInTheDocument());
  expect(calls[0]).toMatchObject({ method: 'PATCH', body: { clearSalesRefusal: true, reason: '先方から資料送付の了承' } });
});

describe('call dialog', () => {
  it('offers each number once, warns about NG and sends the call', async () => {
    const { calls } = server(snapshot({ companies: [base] }));
    open();
    await userEvent.click(screen.getByRole('button', { name: '架電を記録' }));
    const dialog = await screen.findByRole('dialog', { name: '架電記録：神戸精工' });
    expect(within(dialog).getByLabelText('かけた番号', { selector: 'input' })).toHaveValue('078-111-2222');
    const numbers = await openOptions('かけた番号');
    expect(within(numbers).getAllByRole('option', { hidden: true })).toHaveLength(1);
    await userEvent.keyboard('{Escape}');
    const record = within(dialog).getByRole('button', { name: '記録する' });
    expect(record).toBeDisabled();
    await pickOption(/^結果/, 'NG（以後架電しない）');
    expect(within(dialog).getByText(/NG を記録すると、この番号は架電NGリストに登録され/)).toBeInTheDocument();
    await userEvent.type(within(dialog).getByLabelText('メモ'), '今後の連絡不要とのこと');
    await userEvent.click(record);
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(calls[0]!.body).toEqual({ companyId: 'c1', phone: '078-111-2222', result: 'NG（以後架電しない）', note: '今後の連絡不要とのこと', nextAt: '' });
  });

  it('names a do-not-call company', async () => {
    open({ suppressions: [suppression({ kind: '電話番号', value: '078-111-2222' })] });
    await userEvent.click(screen.getByRole('button', { name: '架電を記録' }));
    expect(await screen.findByText('この企業は架電NGです')).toBeInTheDocument();
  });
});

describe('message cards', () => {
  it('editing counts the characters and saves subject and body', async () => {
    const mail = message({ id: 'm1', companyId: 'c1', to: 'info@kobe.example', subject: 'ご提案', body: '本文' });
    const { calls } = server(snapshot({ companies: [base], messages: [mail] }));
    open({ messages: [mail], companies: [{ ...base, salesRefusal: '', contacts: [] }] });
    await userEvent.click(screen.getByRole('button', { name: '編集' }));
    const body = screen.getByRole('textbox', { name: '本文' });
    await userEvent.clear(body);
    await userEvent.type(body, 'あいうえお');
    expect(screen.getByText('5 文字')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(calls).toHaveLength(2));
    expect(calls[0]).toMatchObject({ method: 'PATCH', body: { subject: 'ご提案', body: 'あいうえお' } });
  });

  it.each([
    { name: 'failing', smtp: { status: 'エラー', message: '接続できません: HostNotFoundError' }, shown: true },
    { name: 'connected', smtp: {}, shown: false },
  ])('the approval dialog warns in red only while the sending account is not connected: $name', async ({ smtp, shown }) => {
    const mail = message({ id: 'm1', companyId: 'c1', to: 'info@kobe.example', subject: 'ご提案', body: '本文' });
    open({ ...readyAccount({ smtp }), messages: [mail], companies: [{ ...base, salesRefusal: '', contacts: [] }] });
    await userEvent.click(screen.getByRole('button', { name: '承認して送信予約' }));
    const dialog = within(await screen.findByRole('dialog'));
    const notice = dialog.queryByText('メール送信: 接続できません（HostNotFound）— 承認したメールは送信されません');
    expect(notice !== null).toBe(shown);
  });

  it('a form draft of an unsubscribed company: both buttons disabled and the notice', () => {
    const form = message({ id: 'f1', companyId: 'c1', channel: 'form', to: 'https://kobe.example/contact' });
    open({ companies: [{ ...base, salesRefusal: '', unsubscribed: true }], messages: [form] });
    expect(screen.getByText('営業お断り表記または配信停止のため、送信できません。')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '送信済みにする' })).toBeDisabled();
    expect(screen.getByText('フォームを開く').closest('a,button')).toHaveAttribute('data-disabled', 'true');
  });
});

it('each address shows where it was published, where else it came from, and 手入力 for a typed contact', () => {
  const sources = [
    { email: 'info@kobe.example', pageUrl: 'https://kobe.example/', foundAt: '2026-12-16T10:05' },
    { email: 'info@kobe.example', pageUrl: 'https://kobe.example/company/', foundAt: '2026-11-02T09:00' },
    { email: 'old@elsewhere.example', pageUrl: 'https://elsewhere.example/contact', foundAt: '2026-10-01T09:00' },
  ];
  open({
    companies: [{ ...base, emails: ['info@kobe.example', 'typed@kobe.example'], emailSources: sources, contacts: [{ ...contact, email: 'yamada@kobe.example' }] }],
  });
  const [found, unrecorded] = screen.getAllByTestId('email-source');
  expect(found).toHaveTextContent('info@kobe.example掲載元 https://kobe.example/ （2026/12/16）掲載元 https://kobe.example/company/ （2026/11/02）');
  const link = within(found!).getByRole('link', { name: 'https://kobe.example/company/' });
  expect(link).toHaveAttribute('target', '_blank');
  expect(link).toHaveAttribute('rel', 'noopener noreferrer');
  // The company's addresses are read from its site or imported, never typed: one without a page
  // says so honestly.
  expect(unrecorded).toHaveTextContent(/^typed@kobe\.example掲載元不明$/);
  // A source of an address no longer on the company is not shown.
  expect(screen.queryByText('old@elsewhere.example')).not.toBeInTheDocument();
  expect(screen.getByRole('link', { name: 'yamada@kobe.example' }).parentElement).toHaveTextContent('yamada@kobe.example手入力');
});

it('an address of an imported company without a page says CSV取込', () => {
  open({ companies: [{ ...base, source: 'CSV取込', emails: ['info@kobe.example'], emailSources: [] }] });
  expect(screen.getByTestId('email-source')).toHaveTextContent(/^info@kobe\.exampleCSV取込$/);
});
