import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect, it } from 'vitest';
import { todayText } from '../../lib/format-time';
import { fakeFetch, json, path } from '../../test/fake-fetch';
import { pickOption } from '../../test/pick-option';
import { renderApp } from '../../test/render-app';
import { company, snapshot } from '../../test/snapshot-fixture';

const today = todayText();
const companies = [
  company({ id: 'due', name: '期限社', phones: ['078-1'], nextCallAt: `${today}T00:00`, status: 'アプローチ中', lastContactAt: '2025-01-01T10:00' }),
  company({ id: 'new', name: '新規社', phones: ['078-2'], url: '' }),
  company({ id: 'new-due', name: '予定社', phones: ['078-3'], nextCallAt: `${today}T10:00` }),
];
const state = snapshot({ companies, callLogs: [{ id: 'l1', companyId: 'due', at: '2025-01-01T10:00', user: '担当者', phone: '078-1', result: '不在', note: '折り返し待ち', nextAt: '' }] });

const listed = () => screen.getAllByRole('row').slice(1).map((r) => within(r).getAllByText(/社$/)[0]!.textContent);

it('未架電 lists never-called companies, the one without a plan last', async () => {
  renderApp({ route: '/calls', initial: state });
  expect(listed()).toEqual(['期限社', '予定社']);
  expect(screen.getByText('1/1 不在')).toBeInTheDocument();
  await userEvent.click(screen.getByText('未架電'));
  expect(listed()).toEqual(['予定社', '新規社']);
  await userEvent.click(screen.getByText('新規社'));
  expect(screen.getByText(/公式サイトが未登録のため分析できません。/)).toBeInTheDocument();
  expect(screen.getByText('☎ 078-2').closest('a')).toHaveAttribute('href', 'tel:078-2');
});

it('a company recorded as NG leaves the list after the reload', async () => {
  const after = { ...state, companies: companies.map((c) => (c.id === 'due' ? { ...c, callNg: true } : c)) };
  const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(after) : json({})));
  renderApp({ route: '/calls', initial: state });
  await userEvent.click(within(screen.getAllByRole('row')[1]!).getByRole('button', { name: '記録' }));
  await screen.findByRole('dialog', { name: '架電記録：期限社' });
  await pickOption(/^結果/, 'NG（以後架電しない）');
  await userEvent.click(screen.getByRole('button', { name: '記録する' }));
  await waitFor(() => expect(listed()).toEqual(['予定社']));
  expect(calls[0]!.body).toMatchObject({ companyId: 'due', phone: '078-1', result: 'NG（以後架電しない）' });
});

it('a row is chosen from the keyboard too', async () => {
  renderApp({ route: '/calls', initial: state });
  expect(screen.getByRole('link', { name: '期限社' })).toBeInTheDocument();
  screen.getAllByRole('row')[2]!.focus();
  await userEvent.keyboard('{Enter}');
  expect(screen.getByRole('link', { name: '予定社' })).toBeInTheDocument();
  expect(screen.queryByRole('link', { name: '期限社' })).not.toBeInTheDocument();
  // The arrows move the focus and the choice together.
  await userEvent.keyboard('{ArrowUp}');
  expect(screen.getAllByRole('row')[1]).toHaveFocus();
  expect(screen.getByRole('link', { name: '期限社' })).toBeInTheDocument();
  await userEvent.keyboard('{ArrowUp}');
  expect(screen.getAllByRole('row')[1]).toHaveFocus();
  await userEvent.keyboard('{End}');
  expect(screen.getByRole('link', { name: '予定社' })).toBeInTheDocument();
});
