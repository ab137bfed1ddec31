import { MantineProvider } from '@mantine/core';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { kNoAnswerMessage } from '../api/client';
import type { Snapshot } from '../api/types';
import { createActions } from '../store/actions';
import { StoreContext } from '../store/store-context';
import { fakeFetch } from '../test/fake-fetch';
import { company, snapshot, suppression } from '../test/snapshot-fixture';
import { ActivityTimeline } from './activity-timeline';
import { ExportButton } from './export-button';
import { WarningBadges } from './warning-badges';

const shown = vi.hoisted(() => [] as unknown[]);
vi.mock('@mantine/notifications', () => ({ notifications: { show: (n: unknown) => shown.push(n) } }));

function withStore(ui: ReactNode, over: Partial<Snapshot> = {}, reload = vi.fn(async () => true)) {
  const state = snapshot(over);
  const store = { ...state, currentUser: state.me.name, ...createActions(reload, () => {}) };
  render(
    <MantineProvider>
      <StoreContext.Provider value={store}>{ui}</StoreContext.Provider>
    </MantineProvider>,
  );
  return reload;
}

describe('ActivityTimeline', () => {
  const activities = [
    { id: 'a1', companyId: 'c1', at: '2025-06-01T09:30', user: '佐藤', type: '架電', detail: '架電: 不在' },
    { id: 'a2', companyId: null, at: '2025-06-02T10:00', user: 'システム', type: '設定変更', detail: '予算を変更' },
  ];

  it('names the company when asked, with the time and the user under the detail', () => {
    withStore(<ActivityTimeline activities={activities} showCompany />, { companies: [company({ id: 'c1', name: '神戸精工' })] });
    expect(screen.getByText('神戸精工')).toBeInTheDocument();
    expect(screen.getByText('2025/06/01 09:30 ・ 佐藤')).toBeInTheDocument();
    expect(screen.getByText('予算を変更')).toBeInTheDocument();
  });

  it('leaves the company out unless asked; nothing to show says so', () => {
    withStore(<><ActivityTimeline activities={activities} /><ActivityTimeline activities={[]} /></>, { companies: [company({ id: 'c1', name: '神戸精工' })] });
    expect(screen.queryByText('神戸精工')).not.toBeInTheDocument();
    expect(screen.getByText('履歴はまだありません。')).toBeInTheDocument();
  });
});

it('WarningBadges shows each warning that is set, and nothing without one', () => {
  withStore(
    <>
      <WarningBadges company={company({ id: 'x', salesRefusal: '営業電話お断り', phones: ['078-1'] })} />
      <WarningBadges company={company({ id: 'y' })} />
    </>,
    { suppressions: [suppression({ kind: '電話番号', value: '078-1' })] },
  );
  expect(screen.getByText('営業お断り')).toBeInTheDocument();
  expect(screen.getByText('架電NG')).toBeInTheDocument();
  expect(screen.queryByText('配信停止')).not.toBeInTheDocument();
});

describe('ExportButton', () => {
  it('is disabled without ids', () => {
    withStore(<ExportButton kind="companies" ids={[]} />);
    expect(screen.getByRole('button', { name: 'CSV出力' })).toBeDisabled();
  });

  it('reports a server that does not answer and does not reload', async () => {
    shown.length = 0;
    fakeFetch(() => Promise.reject(new TypeError('down')));
    const reload = withStore(<ExportButton kind="activities" ids={['a1', 'a2']} />);
    await userEvent.click(screen.getByRole('button', { name: 'CSV出力' }));
    await waitFor(() => expect(shown).toHaveLength(1));
    expect(shown[0]).toEqual({ color: 'red', title: 'CSVを出力できませんでした', message: kNoAnswerMessage });
    expect(reload).not.toHaveBeenCalled();
  });

  it('in a browser: downloads, names the count and the file, reloads', async () => {
    shown.length = 0;
    URL.createObjectURL = vi.fn(() => 'blob:x');
    URL.revokeObjectURL = vi.fn();
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {});
    const { calls } = fakeFetch(() => new Response('id\n', { headers: { 'X-Filename': 'companies_20250601.csv' } }));
    const reload = withStore(<ExportButton kind="companies" ids={['c1', 'c2', 'c3']} />);
    await userEvent.click(screen.getByRole('button', { name: 'CSV出力' }));
    await waitFor(() => expect(reload).toHaveBeenCalled());
    expect(calls[0]!.body).toEqual({ ids: ['c1', 'c2', 'c3'] });
    expect(shown).toEqual([{ color: 'teal', title: '3 件をCSVに出力しました', message: '保存先: companies_20250601.csv' }]);
    click.mockRestore();
  });
});
