import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect, it } from 'vitest';
import { fakeFetch, json, path } from '../../test/fake-fetch';
import { renderApp } from '../../test/render-app';
import { company, message, snapshot, suppression } from '../../test/snapshot-fixture';

const companies = [
  company({ id: 'a', name: '甲社', emails: ['info@ko.example'] }),
  company({ id: 'u', name: '停止社', emails: ['info@stop.example'] }),
];
const forms = [
  message({ id: 'f-a', companyId: 'a', channel: 'form', to: 'https://ko.example/contact', subject: 'ご提案', body: 'あいう' }),
  message({ id: 'f-u', companyId: 'u', channel: 'form', to: 'https://stop.example/contact', subject: '停止' }),
];
const state = snapshot({ companies, messages: forms, suppressions: [suppression({ kind: 'ドメイン', value: 'stop.example' })] });

it('a form draft of an unsubscribed company: both buttons disabled and the notice', async () => {
  renderApp({ route: '/forms', initial: state });
  expect(screen.getByText('本文（3文字）')).toBeInTheDocument();
  expect(screen.queryByText('営業お断り表記または配信停止のため、送信しないでください。')).not.toBeInTheDocument();
  await userEvent.click(screen.getByRole('button', { name: /停止社/ }));
  expect(screen.getByText('営業お断り表記または配信停止のため、送信しないでください。')).toBeInTheDocument();
  expect(screen.getByRole('button', { name: '送信済みにする' })).toBeDisabled();
  expect(screen.getByText('フォームを開く').closest('a')).not.toHaveAttribute('href');
});

it('recording a form as sent names the company after the action', async () => {
  const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(state) : json({})));
  const { notices } = renderApp({ route: '/forms', initial: state });
  expect(screen.getByText('フォームを開く').closest('a')).toHaveAttribute('href', 'https://ko.example/contact');
  await userEvent.click(screen.getByRole('button', { name: '送信済みにする' }));
  expect(await screen.findByText('甲社 をフォーム送信済みにしました')).toBeInTheDocument();
  await waitFor(() => expect(notices).toEqual([{ color: 'teal', message: 'フォーム送信済みとして記録しました' }]));
  expect(calls.map(path)).toContain('/api/messages/f-a/form-sent');
});

it('nothing to send says so', async () => {
  renderApp({ route: '/forms', initial: snapshot() });
  expect(screen.getByText('該当するフォーム文はありません。')).toBeInTheDocument();
});
