import { screen, within } from '@testing-library/react';
import dayjs from 'dayjs';
import { describe, expect, it } from 'vitest';
import { monthText, todayText } from '../../lib/format-time';
import { renderApp } from '../../test/render-app';
import { company, snapshot } from '../../test/snapshot-fixture';

const usage = (jpy: number) => [{ month: monthText(), service: 'Serper 検索', calls: 1, units: 1, unit: '', jpy }];
const budget = { monthlyJpy: 3000, alertPercent: 80, stopAtLimit: false };

describe('dashboard cost card', () => {
  it.each([
    { jpy: 2500, alert: 'true', remaining: '残り約 500 円', red: false },
    { jpy: 3200, alert: 'true', remaining: '残り約 0 円', red: true },
    { jpy: 1000, alert: 'false', remaining: '残り約 2000 円', red: false },
  ])('$jpy yen of 3,000: orange $alert, $remaining', ({ jpy, alert, remaining, red }) => {
    renderApp({ initial: snapshot({ usage: usage(jpy), budget }) });
    expect(screen.getByText(`約 ${jpy} 円`)).toBeInTheDocument();
    expect(screen.getByTestId('budget-bar')).toHaveAttribute('data-alert', alert);
    expect(screen.getByText('予算 3,000 円 ・')).toBeInTheDocument();
    const rest = screen.getByTestId('budget-remaining');
    expect(rest).toHaveTextContent(remaining);
    if (red) expect(rest).toHaveStyle({ color: 'var(--mantine-color-red-text)' });
    else expect(rest).not.toHaveStyle({ color: 'var(--mantine-color-red-text)' });
  });

  it('an empty account shows the empty texts', () => {
    renderApp({ initial: snapshot({ teamStats: { days: 7, since: '', rows: [{ user: '担当者', total: 0, appointments: 0, calls: 0, mailsApproved: 0, formsSent: 0, statusChanges: 0 }] } }) });
    expect(screen.getByText(/^今日の架電予定はありません。.*ここへ表示されます。$/)).toBeInTheDocument();
    expect(screen.getByText(/^収集ジョブはまだありません。/)).toBeInTheDocument();
    expect(screen.getByText(/^この3日間に加わった企業はありません。/)).toBeInTheDocument();
    expect(screen.getByText(/^まだ活動はありません。/)).toBeInTheDocument();
    expect(screen.getByText('直近7日の操作はまだありません。')).toBeInTheDocument();
    expect(screen.getByText('予約はありません')).toBeInTheDocument();
    expect(screen.getByText('配信時間帯 平日 9〜18時 ・ 1時間 8 件まで')).toBeInTheDocument();
  });
});

it('the call list shows the date of each call and how many days it is overdue', () => {
  const today = todayText();
  const fourDaysAgo = dayjs().subtract(4, 'day');
  const companies = [
    company({ id: 'late', name: '遅延商事', phones: ['03-1'], nextCallAt: `${fourDaysAgo.format('YYYY-MM-DD')}T15:00` }),
    company({ id: 'later', name: '夕方工業', phones: ['03-2'], nextCallAt: `${today}T23:59` }),
  ];
  renderApp({ initial: snapshot({ companies }) });
  const row = (name: string) => screen.getByRole('link', { name }).closest('tr')!;
  expect(within(row('遅延商事')).getByText(`${fourDaysAgo.format('M/D')} 15:00`)).toBeInTheDocument();
  expect(within(row('遅延商事')).getByText('4日超過')).toBeInTheDocument();
  expect(within(row('夕方工業')).queryByText(/日超過/)).not.toBeInTheDocument();
});

describe('dashboard new replies', () => {
  it.each([
    { count: 3, colour: 'var(--mantine-color-teal-text)' },
    { count: 0, colour: undefined },
  ])('$count replies in the last 7 days', ({ count, colour }) => {
    renderApp({ initial: snapshot({ replyStats: { days: 7, since: '2026-12-09T10:00', count } }) });
    expect(screen.getByText('新しい返信（直近7日）')).toBeInTheDocument();
    const link = screen.getByRole('link', { name: `新しい返信 ${count} 件を活動履歴で見る` });
    expect(link).toHaveTextContent(`${count} 件`);
    expect(link).toHaveAttribute('href', '/activities');
    if (colour) expect(link).toHaveStyle({ color: colour });
    else expect(link).not.toHaveStyle({ color: 'var(--mantine-color-teal-text)' });
  });
});

describe('dashboard inbox check', () => {
  it.each([
    { sendVia: 'smtp', shown: true },
    { sendVia: 'gmail', shown: false },
  ])('a failed check is shown while sending through $sendVia: $shown', ({ sendVia, shown }) => {
    const base = snapshot();
    const error = 'ConnectionError: サーバーが接続を閉じました';
    renderApp({ initial: snapshot({ options: { ...base.options, sendVia, bounce: { checkedAt: '2026-12-16T10:00', error } } }) });
    expect(screen.queryByText(new RegExp(`受信箱を確認できませんでした.*${error}`)) !== null).toBe(shown);
  });
});
