import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect, it } from 'vitest';
import type { HeldReply } from '../api/types';
import { fakeFetch, json, path } from '../test/fake-fetch';
import { renderApp } from '../test/render-app';
import { company, snapshot } from '../test/snapshot-fixture';

function held(over: Partial<HeldReply> = {}): HeldReply {
  return {
    id: 'h1', companyId: 'c1', messageId: 'm1', address: 'taro@target.jp', from: 'taro@target.jp',
    subject: 'Re: ご案内', text: 'ご提案の件、不要です。\n来月また連絡します。', receivedAt: '2026-12-16T10:00',
    modelReason: '', ...over,
  };
}

const state = snapshot({ companies: [company({ id: 'c1', name: '甲社' })], heldReplies: [held()] });

it.each([
  { route: '/', decision: '配信停止にする', call: '/api/replies/h1/stop', notice: '配信停止に登録しました' },
  { route: '/mail', decision: '送信を続ける', call: '/api/replies/h1/continue', notice: 'このアドレスへの送信を続けます' },
])('on $route a held reply shows its text and $decision sends its decision', async ({ route, decision, call, notice }) => {
  const { calls } = fakeFetch((c) => (path(c) === '/api/bootstrap' ? json({ ...state, heldReplies: [] }) : json({ decided: 'h1' })));
  const { notices } = renderApp({ route, initial: state });
  expect(screen.getByText('要確認の返信（1 件）')).toBeInTheDocument();
  const item = screen.getByRole('group', { name: 'taro@target.jp からの返信' });
  expect(within(item).getByText('甲社（taro@target.jp）')).toBeInTheDocument();
  expect(within(item).getByText(/ご提案の件、不要です。/)).toBeInTheDocument();
  await userEvent.click(within(item).getByRole('button', { name: decision }));
  await waitFor(() => expect(notices).toEqual([{ color: 'teal', message: notice }]));
  expect(calls.filter((c) => c.method === 'POST').map((c) => path(c))).toEqual([call]);
  await waitFor(() => expect(screen.queryByText('要確認の返信（1 件）')).not.toBeInTheDocument());
});

it('shows nothing when no reply is held, and the model note when the model was asked', () => {
  const { unmount } = renderApp({ route: '/mail', initial: snapshot() });
  expect(screen.queryByText(/要確認の返信/)).not.toBeInTheDocument();
  unmount();
  renderApp({ route: '/mail', initial: snapshot({ heldReplies: [held({ companyId: '', modelReason: '判断できません' })] }) });
  expect(screen.getByText('AIの所見: 判断できません')).toBeInTheDocument();
  expect(screen.getByText(/^taro@target\.jp/)).toBeInTheDocument();
});
