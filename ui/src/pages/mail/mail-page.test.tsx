import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Snapshot } from '../../api/types';
import { fakeFetch, json, path } from '../../test/fake-fetch';
import { withTallElements } from '../../test/layout';
import { renderApp } from '../../test/render-app';
import { company, message, readyAccount, snapshot } from '../../test/snapshot-fixture';

const companies = [
  company({ id: 'a', name: '甲社' }),
  company({ id: 'b', name: '乙社' }),
  company({ id: 'c', name: '丙社' }),
  company({ id: 'r', name: 'お断り社', salesRefusal: '営業メールお断り' }),
];
const drafts = ['a', 'b', 'c', 'r'].map((id) => message({ id: `m-${id}`, companyId: id, to: `${id}@x.example`, subject: `件名${id}` }));
const state = snapshot({ companies, messages: drafts });

// A 600 px list: ten rows in view.
withTallElements(600);

it.each([
  { rules: { minIntervalSec: 90, maxIntervalSec: 900 }, text: '送信間隔 1.5〜15分（ランダム）' },
  { rules: { weekdaysOnly: false, startHour: 8, endHour: 24 }, text: '毎日 8:00〜24:00' },
  { rules: { skipHolidays: true }, text: '平日 9:00〜18:00（祝日・年末年始を除く）' },
  { rules: { perHour: 8, perDay: 40 }, text: '上限 8通/時・40通/日' },
])('the rules bar shows $text', ({ rules, text }) => {
  renderApp({ route: '/mail', initial: { ...state, rules: { ...state.rules, ...rules } } });
  expect(screen.getByText(text)).toBeInTheDocument();
});

it.each([
  { name: 'failing', smtp: { status: 'エラー', message: '接続できません: HostNotFoundError' }, shown: true },
  { name: 'connected', smtp: {}, shown: false },
])('the page warns in red only while the sending account is not connected: $name', ({ smtp, shown }) => {
  renderApp({ route: '/mail', initial: { ...state, ...readyAccount({ smtp }) } });
  // The frame's banner names the same gap as a status line; the page's own warning is an alert.
  const alerts = screen.queryAllByRole('alert').map((a) => a.textContent ?? '');
  expect(alerts.some((text) => text.includes('メール送信: 接続できません（HostNotFound）— 承認したメールは送信されません'))).toBe(shown);
});

describe('bulk approval', () => {
  it('drafts that cannot be sent have disabled boxes', () => {
    renderApp({ route: '/mail', initial: state });
    expect(screen.getByRole('checkbox', { name: 'お断り社 を選択' })).toBeDisabled();
    expect(screen.getByRole('checkbox', { name: '甲社 を選択' })).toBeEnabled();
    expect(screen.getByRole('tab', { name: '承認待ち（4）' })).toBeInTheDocument();
  });

  it('leaves out a draft whose company became unsendable after the selection, and counts it', async () => {
    // After the first approval the reload shows 乙社 with a refusal notice and 丙社 scheduled.
    const later: Snapshot = {
      ...state,
      companies: companies.map((c) => (c.id === 'b' ? { ...c, salesRefusal: 'お断り' } : c)),
      messages: drafts.map((m) => (m.id === 'm-c' ? { ...m, status: '送信予約' } : m)),
    };
    const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(later) : json({})));
    renderApp({ route: '/mail', initial: state });
    await userEvent.click(screen.getByRole('checkbox', { name: '甲社 を選択' }));
    await userEvent.click(screen.getByRole('checkbox', { name: '乙社 を選択' }));
    await userEvent.click(screen.getAllByRole('button', { name: '確認' })[2]!);
    await userEvent.click(await screen.findByRole('button', { name: '承認して送信予約' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    await userEvent.click(screen.getByRole('button', { name: '選択した 2 件を承認して送信予約' }));
    const dialog = await screen.findByRole('dialog', { name: '一括承認の確認' });
    expect(within(dialog).getByText('1 件を承認して送信予約します。')).toBeInTheDocument();
    expect(within(dialog).getByText('送信できない 1 件は除外します。')).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole('button', { name: '承認して送信予約' }));
    expect(await screen.findByText('1 件を承認し送信予約しました（送信不可 1 件を除外）')).toBeInTheDocument();
    const approvals = calls.filter((c) => c.method === 'POST').map((c) => path(c));
    expect(approvals).toEqual(['/api/messages/m-c/approve', '/api/messages/m-a/approve']);
    expect(calls.find((c) => path(c) === '/api/messages/m-a/approve')!.body).toEqual({ scheduledAt: expect.stringMatching(/^\d{4}-\d\d-\d\dT\d\d:\d\d$/) });
    expect(screen.queryByRole('button', { name: /^選択した/ })).not.toBeInTheDocument();
  });

  it('a failing approval does not stop the others; the closing count is of the submitted drafts', async () => {
    fakeFetch((call) =>
      path(call) === '/api/bootstrap' ? json(state) : path(call).includes('m-a') ? json({ detail: '送信できない宛先です' }, 409) : json({}),
    );
    const { notices } = renderApp({ route: '/mail', initial: state });
    await userEvent.click(screen.getByRole('checkbox', { name: '甲社 を選択' }));
    await userEvent.click(screen.getByRole('checkbox', { name: '乙社 を選択' }));
    await userEvent.click(screen.getByRole('button', { name: '選択した 2 件を承認して送信予約' }));
    await userEvent.click(await screen.findByRole('button', { name: '承認して送信予約' }));
    expect(await screen.findByText('2 件を承認し送信予約しました')).toBeInTheDocument();
    expect(notices).toEqual([{ color: 'red', title: '操作できませんでした', message: '送信できない宛先です' }]);
  });
});

describe('true send times', () => {
  afterEach(() => vi.useRealTimers());
  // 2025-06-06 is a Friday.
  const at = (now: string) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(now));
  };

  it('switching tabs clears the selection; a scheduled e-mail shows the slot the queue will use and can be cancelled', async () => {
    at('2025-06-06T17:55');
    const waiting = [
      message({ id: 'm-s', companyId: 'a', status: '送信予約', scheduledAt: '2025-06-06T05:55', subject: '早朝に予約' }),
      message({ id: 'm-t', companyId: 'b', status: '送信予約', scheduledAt: '2025-06-09T09:00', subject: '月曜に予約' }),
    ];
    const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(state) : json({})));
    renderApp({ route: '/mail', initial: { ...state, messages: [...drafts, ...waiting] } });
    await userEvent.click(screen.getByRole('checkbox', { name: '甲社 を選択' }));
    await userEvent.click(screen.getByRole('tab', { name: '送信予約（2）' }));
    // Due since the morning: it goes now; the next waits the pause and then the weekend.
    expect(screen.getByText('2025/06/06 17:55')).toBeInTheDocument();
    expect(screen.getByText('2025/06/09 09:00')).toBeInTheDocument();
    expect(screen.queryByText('2025/06/06 05:55')).not.toBeInTheDocument();
    await userEvent.click(screen.getAllByRole('button', { name: '取消' })[0]!);
    await waitFor(() => expect(calls.map(path)).toContain('/api/messages/m-s/cancel'));
    await userEvent.click(screen.getByRole('tab', { name: '承認待ち（4）' }));
    expect(screen.getByRole('checkbox', { name: '甲社 を選択' })).not.toBeChecked();
  });

  it('bulk approval asks first with when the queue will send them (rules of the fixture: 5-minute pause); キャンセル approves nothing', async () => {
    at('2025-12-18T08:00');
    const many = Array.from({ length: 101 }, (_, i) => message({ id: `d${i}`, companyId: 'a', subject: `件名${i}` }));
    const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(state) : json({})));
    renderApp({ route: '/mail', initial: { ...state, messages: many } });
    for (const box of screen.getAllByRole('checkbox', { name: '甲社 を選択' }).slice(0, 3)) await userEvent.click(box);
    await userEvent.click(screen.getByRole('button', { name: '選択した 3 件を承認して送信予約' }));
    const dialog = await screen.findByRole('dialog', { name: '一括承認の確認' });
    expect(within(dialog).getByTestId('approval-forecast')).toHaveTextContent('12/18 09:00〜09:10 に順に送信');
    await userEvent.click(within(dialog).getByRole('button', { name: 'キャンセル' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(calls.filter((c) => c.method === 'POST')).toEqual([]);
  });
});

describe('failed e-mails', () => {
  const failed = (id: string, companyId: string, error: string) =>
    message({ id, companyId, status: '失敗', subject: `件名${id}`, error });

  it('show why they failed, and only account or connection trouble offers 再送する, approved again for the next slot', async () => {
    const rows = [
      failed('f-host', 'a', 'HostNotFoundError: Could not resolve hostname smtp.example.jp'),
      failed('f-bounce', 'b', '宛先に届かず返送されました（5.1.1）: user unknown'),
      failed('f-refused', 'c', 'RefusedError: 550 5.7.1 rejected'),
    ];
    const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(state) : json({})));
    const { notices } = renderApp({ route: '/mail', initial: { ...state, messages: rows } });
    await userEvent.click(screen.getByRole('tab', { name: '失敗（3）' }));
    expect(screen.getByRole('columnheader', { name: '失敗の理由' })).toBeInTheDocument();
    expect(screen.getByText('HostNotFoundError: Could not resolve hostname smtp.example.jp')).toBeInTheDocument();
    expect(screen.getByText('宛先に届かず返送されました（5.1.1）: user unknown')).toBeInTheDocument();
    const buttons = screen.getAllByRole('button', { name: '再送する' });
    expect(buttons).toHaveLength(1);
    await userEvent.click(buttons[0]!);
    await waitFor(() => expect(calls.map(path)).toContain('/api/messages/f-host/resend'));
    expect(calls.find((c) => path(c) === '/api/messages/f-host/resend')!.body).toEqual({
      scheduledAt: expect.stringMatching(/^\d{4}-\d\d-\d\dT\d\d:\d\d$/),
    });
    await waitFor(() => expect(notices).toContainEqual({ color: 'teal', message: '再送を承認し送信予約しました' }));
  });

  it('of a company that may no longer be contacted cannot be sent again', async () => {
    renderApp({ route: '/mail', initial: { ...state, messages: [failed('f-r', 'r', 'TimeoutError: 30秒間応答がありません')] } });
    await userEvent.click(screen.getByRole('tab', { name: '失敗（1）' }));
    expect(screen.getByRole('button', { name: '再送する' })).toBeDisabled();
  });
});

it('a draft whose company was deleted meanwhile cannot be chosen, and a long body stays whole in review', async () => {
  const long = 'あ'.repeat(20000);
  const orphan = message({ id: 'm-x', companyId: 'gone', to: 'x@gone.example', subject: '宛先不明' });
  renderApp({ route: '/mail', initial: { ...state, messages: [{ ...drafts[0]!, body: long }, orphan] } });
  expect(screen.getByText('（削除された企業）')).toBeInTheDocument();
  expect(screen.getByRole('checkbox', { name: 'x@gone.example を選択' })).toBeDisabled();
  await userEvent.click(screen.getAllByRole('button', { name: '確認' })[0]!);
  expect(await screen.findByRole('textbox', { name: '本文' })).toHaveValue(long);
});

it('renders only the rows in view of a long list', () => {
  const many = Array.from({ length: 2000 }, (_, i) => message({ id: `m${i}`, companyId: 'a', subject: `件名${i}` }));
  renderApp({ route: '/mail', initial: { ...state, messages: many } });
  expect(screen.getByRole('tab', { name: '承認待ち（2000）' })).toBeInTheDocument();
  expect(screen.getByText('件名0')).toBeInTheDocument();
  expect(screen.getAllByRole('button', { name: '確認' }).length).toBeLessThan(40);
});

describe('a queue paused by the circuit breaker', () => {
  const reason = '直近の送信（最大20通）のうち3通が返送されました（宛先不明や送信元の拒否）';
  const paused: Snapshot = { ...state, options: { ...state.options, sendPause: { reason, pausedAt: '2026-12-16T10:05' } } };
  const running: Snapshot = { ...state, options: { ...state.options, sendPause: null } };

  it('shows no notice while sending runs', () => {
    renderApp({ route: '/mail', initial: running });
    expect(screen.queryByRole('button', { name: '送信を再開' })).not.toBeInTheDocument();
  });

  it('shows why and since when; 送信を再開 resumes and the notice goes with the reload', async () => {
    const { calls } = fakeFetch((call) =>
      path(call) === '/api/bootstrap' ? json(running) : json({ sendPause: null }),
    );
    const { notices } = renderApp({ route: '/mail', initial: paused });
    const notice = screen.getByRole('alert', { name: 'メール送信を一時停止しています' });
    expect(notice).toHaveTextContent(reason);
    expect(screen.getByText(reason)).toBeInTheDocument();
    expect(screen.getByText(/2026\/12\/16 10:05 に自動で停止しました/)).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '送信を再開' }));
    await waitFor(() => expect(screen.queryByText(reason)).not.toBeInTheDocument());
    expect(calls.filter((c) => c.method === 'POST').map((c) => path(c))).toEqual(['/api/send-queue/resume']);
    expect(notices).toEqual([{ color: 'teal', message: '送信を再開しました' }]);
  });

  it('stays when the resume fails', async () => {
    fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(paused) : json({ detail: '再開できません' }, 500)));
    renderApp({ route: '/mail', initial: paused });
    await userEvent.click(screen.getByRole('button', { name: '送信を再開' }));
    expect(await screen.findByRole('button', { name: '送信を再開' })).toBeEnabled();
    expect(screen.getByText(reason)).toBeInTheDocument();
  });
});

describe('approving on a holiday', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    { skipHolidays: false, slot: '2027-01-11T10:10' },
    { skipHolidays: true, slot: '2027-01-12T10:10' },
  ])('with holidays skipped $skipHolidays, 成人の日 10:00 is scheduled for $slot', async ({ skipHolidays, slot }) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2027-01-11T10:00'));
    const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(state) : json({})));
    renderApp({ route: '/mail', initial: { ...state, rules: { ...state.rules, skipHolidays } } });
    await userEvent.click(screen.getAllByRole('button', { name: '確認' })[0]!);
    await userEvent.click(await screen.findByRole('button', { name: '承認して送信予約' }));
    await waitFor(() => expect(calls.map(path)).toContain('/api/messages/m-a/approve'));
    expect(calls.find((c) => path(c) === '/api/messages/m-a/approve')!.body).toEqual({ scheduledAt: slot });
  });
});
