import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Service, Snapshot } from '../../api/types';
import { fakeFetch, json, path } from '../../test/fake-fetch';
import { openOptions } from '../../test/pick-option';
import { renderApp } from '../../test/render-app';
import { snapshot } from '../../test/snapshot-fixture';

function service(key: string, over: Partial<Service> = {}): Service {
  return {
    key, name: key.toUpperCase(), purpose: `${key} の用途`, required: false, guideUrl: '', configured: false,
    maskedKey: '', lastCheckedAt: '', status: '未設定', message: '', oauth: key === 'gmail' || key === 'm365',
    available: false, ...over,
  };
}

const services = (over: Record<string, Partial<Service>> = {}) =>
  ['serper', 'gemini', 'nta', 'smtp', 'gmail', 'm365'].map((k) => service(k, over[k]));

function withOptions(options: Partial<Snapshot['options']>, rest: Partial<Snapshot> = {}): Snapshot {
  const base = snapshot();
  return { ...base, services: services(), ...rest, options: { ...base.options, ...options } };
}

const row = (key: string) => document.querySelector(`tr[data-service="${key}"]`) as HTMLElement;

afterEach(() => vi.useRealTimers());

describe('settings: outside services', () => {
  it.each([
    ['smtp', true, '今すぐ確認', '送信用アカウントの受信箱を15分おきに'],
    ['gmail', false, '今すぐ確認', 'Gmail・Microsoft 365 連携では受信箱を読み取らない'],
  ])('with sendVia %s the mailbox test is shown: %s, and the bounce card says so', (sendVia, mailTest, button, text) => {
    renderApp({ route: '/settings', initial: withOptions({ sendVia }, { services: services({ gmail: { configured: true, status: '接続OK' } }) }) });
    expect(screen.queryByText('送受信テスト') !== null).toBe(mailTest);
    expect(screen.getByRole('button', { name: button })).toHaveProperty('disabled', !mailTest);
    expect(screen.getByText(text, { exact: false })).toBeInTheDocument();
  });

  it('a provider that is not signed in cannot be chosen as the sending method', async () => {
    renderApp({ route: '/settings', initial: withOptions({}, { services: services({ m365: { configured: true, status: '接続OK' } }) }) });
    const list = await openOptions('メールの送信方法');
    expect(within(list).getByText('Gmail 連携').closest('[role=option]')).toHaveAttribute('data-combobox-disabled', 'true');
    expect(within(list).getByText('Microsoft 365 連携').closest('[role=option]')).not.toHaveAttribute('data-combobox-disabled');
  });

  it.each([
    [{ available: false }, '準備中', true, true],
    [{ available: true }, '未連携', false, false],
    [{ available: true, configured: true, status: 'エラー', message: '連携が無効です（revoked）。もう一度連携してください' }, 'エラー', null, false],
  ])('OAuth row %j shows %s', (over, badge, startDisabled, note) => {
    renderApp({ route: '/settings', initial: withOptions({}, { services: services({ gmail: over }) }) });
    const gmail = within(row('gmail'));
    expect(gmail.getByText(badge)).toBeInTheDocument();
    expect(gmail.queryByText('Kovanta の提供元が連携の準備を済ませると利用できます') !== null).toBe(note);
    if (startDisabled === null) {
      expect(gmail.getByText(/連携が無効です/)).toBeInTheDocument();
      expect(gmail.getByRole('button', { name: '解除' })).toBeEnabled();
    } else {
      expect(gmail.getByRole('button', { name: '連携する' })).toHaveProperty('disabled', startDisabled);
    }
  });

  it('a key pasted with blanks is sent trimmed; a refused key stays in the open dialog', async () => {
    const user = userEvent.setup();
    const refused = service('serper', { configured: true, status: 'エラー', maskedKey: '••••••••', message: 'Serper に接続できません（キーを確認してください）' });
    const { calls } = fakeFetch((call) =>
      path(call) === '/api/bootstrap' ? json(withOptions({}, { services: services({ serper: refused }) })) : json(refused),
    );
    renderApp({ route: '/settings', initial: withOptions({}) });
    await user.click(within(row('serper')).getByRole('button', { name: '登録' }));
    const field = await screen.findByLabelText('APIキー / ID');
    await user.type(field, '   ');
    expect(screen.getByRole('button', { name: '保存して接続テスト' })).toBeDisabled();
    await user.type(field, 'wrong-key  ');
    await user.click(screen.getByRole('button', { name: '保存して接続テスト' }));
    await waitFor(() => expect(calls.some((c) => path(c) === '/api/credentials/serper')).toBe(true));
    expect(calls.find((c) => path(c) === '/api/credentials/serper')!.body).toEqual({ value: 'wrong-key' });
    await waitFor(() => expect(within(row('serper')).getByText('エラー')).toBeInTheDocument());
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(screen.getByLabelText('APIキー / ID')).toHaveValue('   wrong-key  ');
    expect(screen.getAllByText('Serper に接続できません（キーを確認してください）').length).toBeGreaterThan(0);
    expect(document.body.textContent).not.toMatch(/wrong-key/);
  });

  it('a configured key row offers 変更 and テスト and shows only the masked key', async () => {
    const user = userEvent.setup();
    const ok = service('gemini', { configured: true, status: '接続OK', maskedKey: '••••••••abcd', message: '接続OK（利用可能なモデル 3 件）' });
    const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(withOptions({}, { services: services({ gemini: ok }) })) : json(ok)));
    renderApp({ route: '/settings', initial: withOptions({}, { services: services({ gemini: ok, nta: { status: '発行待ち' } }) }) });
    expect(within(row('gemini')).getByText('••••••••abcd')).toBeInTheDocument();
    expect(within(row('nta')).getByText('発行待ち')).toBeInTheDocument();
    expect(within(row('nta')).queryByRole('button', { name: 'テスト' })).not.toBeInTheDocument();
    await user.click(within(row('gemini')).getByRole('button', { name: 'テスト' }));
    await waitFor(() => expect(calls.map(path)).toContain('/api/credentials/gemini/test'));
    expect(within(row('gemini')).getByRole('button', { name: '変更' })).toBeInTheDocument();
  });
});

describe('settings: SMTP account form', () => {
  async function openSmtp() {
    const user = userEvent.setup();
    await user.click(within(row('smtp')).getByRole('button', { name: '登録' }));
    const dialog = within(await screen.findByRole('dialog'));
    const fill = async (label: string, value: string) => {
      // The bounce mailbox fields sit in the folded advanced part.
      if (!dialog.queryByLabelText(label, { selector: 'input' })) await user.click(dialog.getByRole('button', { name: /詳細設定/ }));
      const field = dialog.getByLabelText(label, { selector: 'input' });
      await user.clear(field);
      if (value) await user.type(field, value);
    };
    return { user, dialog, fill, save: () => dialog.getByRole('button', { name: '保存して接続テスト' }) };
  }

  it.each([
    ['complete', {}, true],
    ['an IMAP user without its password', { '受信箱のユーザー名（任意）': 'bounce@example.jp' }, false],
    ['an IMAP user with its password', { '受信箱のユーザー名（任意）': 'bounce@example.jp', 受信箱のパスワード: 'pw2' }, true],
    ['a sender without "@"', { 送信元アドレス: 'sales.example.jp' }, false],
    ['a reply address without "@"', { '返信先（任意）': 'info' }, false],
    ['port 0', { ポート: '0' }, false],
    ['an empty port (587)', { ポート: '' }, true],
    ['no password', { パスワード: '' }, false],
  ])('%s: the save button enabled is %s', async (_, changes, enabled) => {
    renderApp({ route: '/settings', initial: withOptions({}) });
    const { fill, save } = await openSmtp();
    const base = { SMTPサーバー: 'smtp.example.jp', ユーザー名: 'sales@example.jp', パスワード: 'app-pass', 送信元アドレス: 'sales@example.jp' };
    for (const [label, value] of Object.entries({ ...base, ...changes })) await fill(label, value);
    expect(save()).toHaveProperty('disabled', !enabled);
  });

  it('typing letters into the port keeps it a number; the account goes out with its ten fields', async () => {
    const failed = service('smtp', { configured: true, status: 'エラー', message: '接続できません: 認証エラー' });
    const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(withOptions({}, { services: services({ smtp: failed }) })) : json(failed)));
    renderApp({ route: '/settings', initial: withOptions({}) });
    const { user, dialog, fill, save } = await openSmtp();
    await user.type(dialog.getByLabelText('ポート', { selector: 'input' }), 'abc');
    expect(dialog.getByLabelText('ポート', { selector: 'input' })).toHaveValue('587');
    await fill('SMTPサーバー', ' smtp.example.jp ');
    await fill('ユーザー名', 'sales@example.jp');
    await fill('パスワード', ' p w ');
    await fill('送信元アドレス', 'sales@example.jp');
    await user.click(save());
    await waitFor(() => expect(calls.map(path)).toContain('/api/credentials/smtp'));
    expect(calls.find((c) => path(c) === '/api/credentials/smtp')!.body).toEqual({
      smtp: {
        host: 'smtp.example.jp', port: 587, user: 'sales@example.jp', password: ' p w ', from: 'sales@example.jp',
        replyTo: '', envelopeFrom: '', imapHost: '', imapUser: '', imapPassword: '',
      },
    });
    // The failed test keeps the form open with what was typed, and shows the server's reason.
    await waitFor(() => expect(dialog.getByText('接続できません: 認証エラー')).toBeInTheDocument());
    expect(dialog.getByLabelText('SMTPサーバー')).toHaveValue(' smtp.example.jp ');
  });
});

describe('settings: mailbox test', () => {
  it('while waiting the send button is disabled and the check runs every 10 seconds until the status changes', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const waiting = withOptions({ mailTest: { status: '受信待ち', to: 'sales@example.jp', sentAt: '2025-06-02T10:00' } });
    const done = withOptions({ mailTest: { status: '受信OK', to: 'sales@example.jp', sentAt: '2025-06-02T10:00', receivedAt: '2025-06-02T10:01' } });
    let checks = 0;
    const { calls } = fakeFetch((call) => {
      if (path(call) === '/api/mail-test/check') checks += 1;
      return json(path(call) === '/api/bootstrap' ? (checks >= 2 ? done : waiting) : {});
    });
    renderApp({ route: '/settings', initial: waiting });
    expect(screen.getByRole('button', { name: 'テストメールを送る' })).toBeDisabled();
    expect(screen.getByText('10秒ごとに受信箱を確認しています（5分届かなければ「未着」になります）')).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(9_000));
    expect(checks).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1_500));
    expect(checks).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    await waitFor(() => expect(screen.getByText('受信OK')).toBeInTheDocument());
    expect(screen.getByText(/受信確認 2025\/06\/02 10:01/)).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(calls.filter((c) => path(c) === '/api/mail-test/check')).toHaveLength(2);
    expect(screen.getByRole('button', { name: 'テストメールを送る' })).toBeEnabled();
  });

  it('a message that never came is reported with the advice', () => {
    renderApp({ route: '/settings', initial: withOptions({ mailTest: { status: '未着', to: 'a@example.jp', sentAt: '2025-06-02T10:00' }, bounce: { checkedAt: '2025-06-02T09:00', error: 'ログインできません' } }) });
    expect(screen.getByText(/5分以内に届きませんでした/)).toBeInTheDocument();
    expect(screen.getByText('確認できませんでした: ログインできません')).toBeInTheDocument();
    expect(screen.getByText('最終確認 2025/06/02 09:00 ・ これまでに検知 0 件')).toBeInTheDocument();
  });
});

describe('settings: other tabs', () => {
  it('/settings?tab=rules opens the rules; the form survives a reload and saves empty limits as 1', async () => {
    const user = userEvent.setup();
    const { calls } = fakeFetch((call) => json(path(call) === '/api/bootstrap' ? snapshot() : {}));
    renderApp({ route: '/settings?tab=rules', initial: snapshot() });
    expect(screen.getByRole('tab', { name: '配信ルール' })).toHaveAttribute('aria-selected', 'true');
    expect(screen.getByTestId('send-window')).toHaveTextContent('送信する時間帯：9:00〜18:00');
    const start = screen.getByRole('slider', { name: '開始時刻' });
    start.focus();
    await user.keyboard('{ArrowRight}{ArrowRight}');
    expect(screen.getByTestId('send-window')).toHaveTextContent('送信する時間帯：11:00〜18:00');
    await user.clear(screen.getByRole('textbox', { name: '1時間あたりの上限' }));
    await user.clear(screen.getByRole('textbox', { name: '送信間隔の最小（秒）' }));
    await user.click(screen.getByRole('switch', { name: '平日のみ送信' }));
    await user.click(screen.getByRole('switch', { name: '祝日・年末年始（12/29〜1/3）は送信しない' }));
    expect(screen.getByRole('switch', { name: /特定電子メール法/ })).toBeDisabled();
    await user.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(calls.map(path)).toContain('/api/settings/rules'));
    expect(calls.find((c) => path(c) === '/api/settings/rules')!.body).toEqual({
      weekdaysOnly: false, startHour: 11, endHour: 18, perHour: 1, perDay: 40,
      minIntervalSec: 0, maxIntervalSec: 900, approvalRequired: true, autoFooter: true, skipHolidays: true,
    });
    // The reload after saving brought the old rules back; the form keeps the user's.
    expect(screen.getByTestId('send-window')).toHaveTextContent('11:00〜18:00');
  });

  it('a refused rule save keeps the form and shows the server text', async () => {
    const user = userEvent.setup();
    fakeFetch((call) => (path(call) === '/api/settings/rules' ? json({ detail: '送信時間帯の開始は終了より前にしてください' }, 400) : json(snapshot())));
    const { notices } = renderApp({ route: '/settings?tab=rules', initial: snapshot() });
    await user.clear(screen.getByRole('textbox', { name: '1日あたりの上限' }));
    await user.type(screen.getByRole('textbox', { name: '1日あたりの上限' }), '300');
    await user.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(notices.map((n) => n.message)).toContain('送信時間帯の開始は終了より前にしてください'));
    expect(screen.getByRole('textbox', { name: '1日あたりの上限' })).toHaveValue('300');
  });

  it('the rules tab shows the pause limits from the snapshot and saves them as options; empty means the default', async () => {
    const user = userEvent.setup();
    const initial = withOptions({ breakerBounceCount: 5, breakerBounceWindow: 50, breakerFailureStreak: 0 });
    const { calls } = fakeFetch((call) => json(path(call) === '/api/bootstrap' ? initial : {}));
    renderApp({ route: '/settings?tab=rules', initial });
    expect(screen.getByText(/0 にするとその条件では止めません/)).toBeInTheDocument();
    const count = screen.getByRole('textbox', { name: '返送の件数' });
    expect(count).toHaveValue('5');
    expect(screen.getByRole('textbox', { name: '数える直近の送信数' })).toHaveValue('50');
    expect(screen.getByRole('textbox', { name: '連続した接続失敗の回数' })).toHaveValue('0');
    await user.clear(count);
    await user.clear(screen.getByRole('textbox', { name: '数える直近の送信数' }));
    await user.type(screen.getByRole('textbox', { name: '数える直近の送信数' }), '5000');
    await user.tab(); // leaving the field holds it to the accepted range
    expect(screen.getByRole('textbox', { name: '数える直近の送信数' })).toHaveValue('1000');
    await user.click(screen.getByRole('button', { name: '停止条件を保存' }));
    await waitFor(() => expect(calls.map(path)).toContain('/api/settings/options'));
    expect(calls.find((c) => path(c) === '/api/settings/options')!.body).toEqual({
      breakerBounceCount: 3, breakerBounceWindow: 1000, breakerFailureStreak: 0,
    });
    expect(calls.map(path)).not.toContain('/api/settings/rules');
  });

  it('a refused pause limit keeps the form and shows the server text', async () => {
    const user = userEvent.setup();
    fakeFetch((call) =>
      path(call) === '/api/settings/options'
        ? json({ detail: [{ loc: ['body', 'breakerBounceCount'], msg: '1000 以下で指定してください', type: 'less_than_equal' }] }, 422)
        : json(snapshot()),
    );
    const { notices } = renderApp({ route: '/settings?tab=rules', initial: snapshot() });
    await user.clear(screen.getByRole('textbox', { name: '連続した接続失敗の回数' }));
    await user.type(screen.getByRole('textbox', { name: '連続した接続失敗の回数' }), '7');
    await user.click(screen.getByRole('button', { name: '停止条件を保存' }));
    await waitFor(() => expect(notices.map((n) => n.message)).toContain('入力内容を確認してください'));
    expect(screen.getByRole('textbox', { name: '連続した接続失敗の回数' })).toHaveValue('7');
  });

  it('the company tab starts from the snapshot and the current user, and refuses an address without "@"', async () => {
    const user = userEvent.setup();
    const { calls } = fakeFetch((call) => json(path(call) === '/api/bootstrap' ? snapshot() : {}));
    renderApp({ route: '/settings?tab=company', initial: snapshot({ tenant: { name: '株式会社サンプル', address: '', phone: '', email: '' } }) });
    expect(screen.getByLabelText('会社名')).toHaveValue('株式会社サンプル');
    expect(screen.getByLabelText('あなたのお名前（活動履歴・架電記録の担当者に表示）')).toHaveValue('担当者');
    await user.type(screen.getByLabelText('問い合わせ用メール'), 'info.example.jp');
    expect(screen.getByRole('button', { name: '保存' })).toBeDisabled();
    await user.clear(screen.getByLabelText('問い合わせ用メール'));
    await user.type(screen.getByLabelText('問い合わせ用メール'), 'info@example.jp');
    await user.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(calls.map(path)).toContain('/api/settings/company'));
    expect(calls.find((c) => path(c) === '/api/settings/company')!.body).toEqual({
      name: '株式会社サンプル', address: '', phone: '', email: 'info@example.jp', userName: '担当者',
    });
  });

  it('the AI tab saves the model, the fallbacks and the excluded domains', async () => {
    const user = userEvent.setup();
    const models = { 'gemini-a': [1, 2], 'gemini-b': [1, 2] } as Record<string, [number, number]>;
    const initial = withOptions({ model: 'gemini-a', pricing: { usdJpy: 150, geminiModels: models, serperUsdPerCredit: 0 } });
    const { calls } = fakeFetch((call) => json(path(call) === '/api/bootstrap' ? initial : {}));
    renderApp({ route: '/settings?tab=ai', initial });
    await user.type(screen.getByLabelText('公式サイトとみなさないドメイン（法人DB・求人・地図サイトなど）', { selector: 'input' }), 'Jobs.Example.JP{Enter}');
    await user.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(calls.map(path)).toContain('/api/settings/options'));
    expect(calls.find((c) => path(c) === '/api/settings/options')!.body).toEqual({
      model: 'gemini-a', fallbackModels: [], excludedDomains: ['jobs.example.jp'],
    });
  });
});
