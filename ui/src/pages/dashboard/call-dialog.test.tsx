import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import dayjs from 'dayjs';
import { expect, it } from 'vitest';
import { todayText } from '../../lib/format-time';
import { fakeFetch, json, path } from '../../test/fake-fetch';
import { pickOption } from '../../test/pick-option';
import { renderApp } from '../../test/render-app';
import { company, snapshot } from '../../test/snapshot-fixture';

it("records a call from today's list: the first number unless another is chosen, only once a result is set", async () => {
  const user = userEvent.setup();
  const due = company({ id: 'c7', name: '神戸精工', phones: ['078-111-0000'], nextCallAt: `${todayText()}T00:00` });
  const state = snapshot({ companies: [due] });
  const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(state) : json({})));
  const { notices } = renderApp({ initial: state });
  await user.click(screen.getByRole('button', { name: '記録' }));
  const dialog = await screen.findByRole('dialog', { name: '架電記録：神戸精工' });
  const record = within(dialog).getByRole('button', { name: '記録する' });
  expect(record).toBeDisabled();
  await user.type(within(dialog).getByRole('textbox', { name: 'メモ' }), '受付で不在');
  await user.click(within(dialog).getByLabelText(/^結果/, { selector: 'input:not([type=hidden])' }));
  const option = screen.getAllByRole('option', { hidden: true }).find((o) => o.textContent === 'NG（以後架電しない）')!;
  fireEvent.click(option);
  expect(within(dialog).getByText(/NG を記録すると、この番号は架電NGリストに登録され/)).toBeInTheDocument();
  await user.click(record);
  await waitFor(() => expect(notices).toContainEqual({ color: 'teal', message: '架電を記録しました' }));
  const sent = calls.find((c) => path(c) === '/api/companies/c7/calls')!;
  expect(sent.body).toEqual({ companyId: 'c7', phone: '078-111-0000', result: 'NG（以後架電しない）', note: '受付で不在', nextAt: '' });
  await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
});

it('the side panel shows the talk script beside the form; a quick choice fills the next call', async () => {
  const user = userEvent.setup();
  const due = company({
    id: 'c8', name: '渋谷商会', phones: ['03-1111-2222'], nextCallAt: `${todayText()}T00:00`, url: 'https://shibuya.example',
    analysis: { summary: '文具の卸' }, callMemo: { opening: '文具の仕入れについてお電話しました', questions: ['発注の頻度は？'] },
  });
  const state = snapshot({ companies: [due] });
  const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(state) : json({})));
  renderApp({ initial: state });
  await user.click(screen.getByRole('button', { name: '記録' }));
  const panel = within(await screen.findByRole('dialog', { name: '架電記録：渋谷商会' }));
  expect(panel.getByText('文具の仕入れについてお電話しました')).toBeInTheDocument();
  expect(panel.getByText('発注の頻度は？')).toBeInTheDocument();
  await user.click(panel.getByRole('button', { name: '明日午前' }));
  const tomorrow = dayjs().add(1, 'day').format('YYYY-MM-DD');
  // Shown in Japanese order whatever the browser's locale.
  expect(panel.getByLabelText('次回の架電予定')).toHaveValue(`${tomorrow.replaceAll('-', '/')} 10:00`);
  await pickOption(/^結果/, '不在');
  await user.click(panel.getByRole('button', { name: '記録する' }));
  await waitFor(() => expect(calls.map(path)).toContain('/api/companies/c8/calls'));
  expect(calls.find((c) => path(c) === '/api/companies/c8/calls')!.body).toMatchObject({ result: '不在', nextAt: `${tomorrow}T10:00` });
});
