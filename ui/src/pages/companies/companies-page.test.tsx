import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it } from 'vitest';
import type { Snapshot } from '../../api/types';
import { fakeFetch, json, path } from '../../test/fake-fetch';
import { withTallElements } from '../../test/layout';
import { pickOption } from '../../test/pick-option';
import { renderApp } from '../../test/render-app';
import { company, snapshot } from '../../test/snapshot-fixture';

withTallElements();

const companies = [
  company({ id: 'kobe', name: '神戸精工', address: '兵庫県神戸市中央区', phones: ['078-111-2222'], owner: '担当者' }),
  company({ id: 'osaka', name: '大阪商事', address: '大阪府大阪市', phones: ['06-1234-5678'], owner: '' }),
  company({ id: 'kyoto', name: '京都ラボ', address: '京都府京都市', phones: [], owner: '' }),
];
const state = snapshot({ companies });

const rowNames = () =>
  screen
    .queryAllByRole('checkbox', { name: /を選択$/ })
    .map((box) => box.getAttribute('aria-label')!.replace(' を選択', ''));
const headerBox = () => screen.getByRole('checkbox', { name: '表示中の企業をすべて選択' });
const search = () => screen.getByRole('textbox', { name: '社名・住所・電話で検索' });

describe('company list filters', () => {
  it.each([
    { text: '神戸', names: ['神戸精工'] },
    { text: '078', names: ['神戸精工'] },
    { text: '大阪', names: ['大阪商事'] },
    { text: '札幌', names: [] },
  ])('search "$text" finds $names', async ({ text, names }) => {
    renderApp({ route: '/companies', initial: state });
    await userEvent.type(search(), text);
    expect(rowNames()).toEqual(names);
    expect(screen.getByText(`${names.length} / 3 社`)).toBeInTheDocument();
    if (names.length === 0) expect(screen.getByText('条件に合う企業はありません。')).toBeInTheDocument();
  });

  it('未割当 shows only companies without an owner', async () => {
    renderApp({ route: '/companies', initial: state });
    await pickOption('担当者', '未割当');
    expect(rowNames()).toEqual(['大阪商事', '京都ラボ']);
  });
});

describe('selection', () => {
  it('survives a filter change; the header box is then indeterminate and selects the rest', async () => {
    renderApp({ route: '/companies', initial: state });
    await pickOption('担当者', '未割当');
    await userEvent.click(headerBox());
    expect(headerBox()).toBeChecked();
    expect(screen.getByText('2 社を選択中')).toBeInTheDocument();
    await pickOption('担当者', '未割当'); // choosing it again clears the filter
    expect(rowNames()).toHaveLength(3);
    expect(screen.getByRole('checkbox', { name: '神戸精工 を選択' })).not.toBeChecked();
    expect(screen.getByRole('checkbox', { name: '大阪商事 を選択' })).toBeChecked();
    expect(headerBox()).toHaveAttribute('data-indeterminate', 'true');
    await userEvent.click(headerBox());
    expect(screen.getByText('3 社を選択中')).toBeInTheDocument();
    await userEvent.click(headerBox());
    expect(screen.queryByText(/社を選択中/)).not.toBeInTheDocument();
  });

  it('a bulk status change sends the selected ids and clears the selection', async () => {
    const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(state) : json({ updated: 2 })));
    const { notices } = renderApp({ route: '/companies', initial: state });
    await userEvent.click(screen.getByRole('checkbox', { name: '京都ラボ を選択' }));
    await userEvent.click(screen.getByRole('checkbox', { name: '神戸精工 を選択' }));
    await userEvent.click(screen.getByRole('button', { name: 'ステータス変更' }));
    await userEvent.click(await screen.findByRole('menuitem', { name: '商談中', hidden: true }));
    await waitFor(() => expect(notices).toContainEqual({ color: 'teal', message: '2 社を更新しました' }));
    expect(calls[0]).toMatchObject({ method: 'POST', body: { ids: ['kobe', 'kyoto'], status: '商談中' } });
    expect(screen.queryByText(/社を選択中/)).not.toBeInTheDocument();
  });

  it('a failing bulk change keeps the selection', async () => {
    fakeFetch(() => json({ detail: '対象の企業がありません' }, 400));
    const { notices } = renderApp({ route: '/companies', initial: state });
    await userEvent.click(screen.getByRole('checkbox', { name: '京都ラボ を選択' }));
    await userEvent.click(screen.getByRole('button', { name: '担当者を割当' }));
    await userEvent.click(await screen.findByRole('menuitem', { name: '担当者', hidden: true }));
    await waitFor(() => expect(notices).toHaveLength(1));
    expect(notices[0]).toEqual({ color: 'red', title: '操作できませんでした', message: '対象の企業がありません' });
    expect(screen.getByText('1 社を選択中')).toBeInTheDocument();
  });
});

it('the arrow keys move between the companies of the list', async () => {
  renderApp({ route: '/companies', initial: state });
  screen.getByRole('link', { name: '神戸精工' }).focus();
  await userEvent.keyboard('{ArrowDown}');
  expect(screen.getByRole('link', { name: '大阪商事' })).toHaveFocus();
  await userEvent.keyboard('{End}');
  expect(screen.getByRole('link', { name: '京都ラボ' })).toHaveFocus();
  await userEvent.keyboard('{ArrowUp}');
  expect(screen.getByRole('link', { name: '大阪商事' })).toHaveFocus();
});

it('renders only the rows in view of a long list', () => {
  const many = Array.from({ length: 5000 }, (_, i) => company({ id: `c${i}`, name: `会社${i}` }));
  renderApp({ route: '/companies', initial: { ...state, companies: many } as Snapshot });
  expect(screen.getByText('5000 / 5000 社')).toBeInTheDocument();
  const rendered = within(screen.getByTestId('company-rows')).getAllByRole('row').length;
  expect(rendered).toBeLessThan(120);
});

describe('columns', () => {
  beforeEach(() => localStorage.clear());
  const row = (name: string) => screen.getByRole('checkbox', { name: `${name} を選択` }).closest('tr')!;
  const headers = () => screen.getAllByRole('columnheader').map((th) => th.textContent);

  it('shows warnings as named icons beside the name, the first phone, and 業種不明 for a legal form', () => {
    const marked = [
      company({ id: 'a', name: '停止商事', unsubscribed: true, salesRefusal: '営業お断り', phones: ['03-1111-2222', '03-3333-4444'] }),
      company({ id: 'b', name: '登記株式会社', industry: '株式会社', source: '国税庁API' }),
    ];
    renderApp({ route: '/companies', initial: snapshot({ companies: marked }) });
    const first = within(row('停止商事'));
    expect(first.getByRole('img', { name: '配信停止' })).toBeInTheDocument();
    expect(first.getByRole('img', { name: '営業お断り' })).toBeInTheDocument();
    expect(first.getByText('03-1111-2222')).toBeInTheDocument();
    expect(within(row('登記株式会社')).getByText('業種不明')).toBeInTheDocument();
    expect(within(row('登記株式会社')).queryByRole('img')).not.toBeInTheDocument();
  });

  it('a header click sorts ascending, then descending, then back to the list order', async () => {
    const three = [
      company({ id: 'a', name: 'いろは商事', nextCallAt: '2025-06-03T10:00' }),
      company({ id: 'b', name: 'あおば工業', nextCallAt: '' }),
      company({ id: 'c', name: 'うみ食品', nextCallAt: '2025-06-01T15:00' }),
    ];
    renderApp({ route: '/companies', initial: snapshot({ companies: three }) });
    const sortButton = () => screen.getByRole('button', { name: '次回架電' });
    await userEvent.click(sortButton());
    expect(rowNames()).toEqual(['うみ食品', 'いろは商事', 'あおば工業']);
    expect(sortButton().closest('th')).toHaveAttribute('aria-sort', 'ascending');
    await userEvent.click(sortButton());
    expect(rowNames()).toEqual(['いろは商事', 'うみ食品', 'あおば工業']);
    await userEvent.click(sortButton());
    expect(rowNames()).toEqual(['いろは商事', 'あおば工業', 'うみ食品']);
    expect(sortButton().closest('th')).not.toHaveAttribute('aria-sort');
  });

  it('the column chooser hides and adds columns, remembered for the same user only', async () => {
    const { unmount } = renderApp({ route: '/companies', initial: state });
    expect(headers()).toContain('電話');
    expect(headers()).not.toContain('登録日');
    await userEvent.click(screen.getByRole('button', { name: '表示する列' }));
    const chooser = within(await screen.findByRole('group', { name: '表示する列', hidden: true }));
    await userEvent.click(chooser.getByRole('checkbox', { name: '電話', hidden: true }));
    await userEvent.click(chooser.getByRole('checkbox', { name: '登録日', hidden: true }));
    expect(headers()).not.toContain('電話');
    expect(headers()).toContain('登録日');
    unmount();
    renderApp({ route: '/companies', initial: state });
    expect(headers()).not.toContain('電話');
    unmount();
    const other = snapshot({ companies, me: { ...state.me, name: '佐藤' } });
    renderApp({ route: '/companies', initial: other });
    expect(headers()).toContain('電話');
  });
});
