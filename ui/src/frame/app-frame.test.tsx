import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { todayText } from '../lib/format-time';
import { renderApp } from '../test/render-app';
import { company, job, message, readyAccount, snapshot } from '../test/snapshot-fixture';

// A navigation item's name is its label and its badge count; other links ("リード収集へ") differ.
const item = (label: string) => screen.getByRole('link', { name: new RegExp(`^${label}(?!へ)`) });

describe('navigation', () => {
  it('shows the counts of open work as badges; a count of 10 or more is not a circle', () => {
    const today = todayText();
    const companies = Array.from({ length: 12 }, (_, i) => company({ id: `c${i}`, nextCallAt: `${today}T10:00` }));
    const messages = [message({ id: 'a' }), message({ id: 'b' }), message({ id: 'c', channel: 'form' })];
    renderApp({ initial: snapshot({ companies, messages, jobs: [job({ status: '実行中' })] }) });
    const badge = (label: string) => within(item(label)).queryByTestId('nav-badge');
    expect(badge('架電リスト')).toHaveTextContent('12');
    expect(badge('架電リスト')).not.toHaveAttribute('data-circle');
    expect(badge('メール配信')).toHaveTextContent('2');
    expect(badge('メール配信')).toHaveAttribute('data-circle');
    expect(badge('フォーム送信')).toHaveTextContent('1');
    expect(badge('リード収集')).toHaveTextContent('1');
    expect(badge('企業一覧')).toBeNull();
  });

  it.each([
    { route: '/', current: 'ダッシュボード' },
    { route: '/companies/c1', current: '企業一覧' },
    { route: '/settings?tab=rules', current: '設定' },
  ])('$route highlights only $current', ({ route, current }) => {
    renderApp({ route, initial: snapshot({ companies: [company()] }) });
    const active = screen
      .getAllByRole('link')
      .filter((link) => link.hasAttribute('data-active'))
      .map((link) => link.textContent);
    expect(active).toEqual([current]);
  });

  it('an unknown route shows the dashboard', () => {
    renderApp({ route: '/no/such/page', initial: snapshot() });
    expect(screen.getByRole('heading', { name: 'ダッシュボード' })).toBeInTheDocument();
  });
});

describe('header and banner', () => {
  it.each([
    { name: 'wizard not finished, all working', over: { setupDone: false, ...readyAccount() }, line: '初期設定が完了していません', to: '/setup' },
    {
      name: 'mail account failing',
      over: readyAccount({ smtp: { status: 'エラー', message: '接続できません: HostNotFoundError' } }),
      line: 'メール送信: 接続できません（HostNotFound）— 承認したメールは送信されません',
      to: '/setup?step=4',
    },
    {
      name: 'two gaps',
      over: readyAccount({ serper: { status: '未設定' }, smtp: { status: '未設定' } }),
      line: '企業を探す検索: 未登録 — マップ検索・ニュースで企業を集められません（ほか 1 件）',
      to: '/setup?step=1',
    },
  ])('the banner is one line naming the first gap and linking to its step: $name', async ({ over, line, to }) => {
    const user = userEvent.setup();
    renderApp({ initial: snapshot(over) });
    const banner = screen.getByRole('status');
    expect(within(banner).getByText(line)).toBeInTheDocument();
    expect(within(banner).getByRole('link', { name: '初期設定を開く' })).toHaveAttribute('href', to);
    await user.click(within(banner).getByRole('link', { name: '初期設定を開く' }));
    expect(screen.getByRole('heading', { name: '初期設定' })).toBeInTheDocument();
    expect(screen.queryByRole('link', { name: '企業一覧' })).not.toBeInTheDocument();
  });

  it('no banner once setup is done and everything required works; the optional registry data may be missing', () => {
    renderApp({ initial: snapshot({ setupDone: true, ...readyAccount({ nta: { status: '未設定' } }) }) });
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
  });

  it("the cost button sums this month's usage in whole yen", () => {
    const month = todayText().slice(0, 7);
    const usage = [
      { month, service: 'Gemini', calls: 1, units: 1, unit: '', jpy: 120.4 },
      { month, service: 'Serper', calls: 1, units: 1, unit: '', jpy: 3.3 },
      { month: '2000-01', service: 'Serper', calls: 1, units: 1, unit: '', jpy: 500 },
    ];
    renderApp({ initial: snapshot({ usage }) });
    expect(screen.getByRole('link', { name: /約124円/ })).toHaveAttribute('href', '/usage');
  });

  it('the user menu leads to the settings', async () => {
    const user = userEvent.setup();
    // A light page behind the menu keeps the test quick on a loaded machine.
    renderApp({ route: '/reports', initial: snapshot() });
    await user.click(screen.getByRole('button', { name: '担当者' }));
    // The menu opens with a transition; a loaded machine needs more than the default second.
    await user.click(await screen.findByRole('menuitem', { name: '設定' }, { timeout: 5000 }));
    expect(screen.getByRole('heading', { name: '設定' })).toBeInTheDocument();
  });
});
