import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect, it } from 'vitest';
import { todayText } from '../../lib/format-time';
import { fakeFetch, json, path } from '../../test/fake-fetch';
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
