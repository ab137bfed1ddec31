import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import type { Profile } from '../../api/types';
import { fakeFetch, json, path } from '../../test/fake-fetch';
import { renderApp } from '../../test/render-app';
import { snapshot } from '../../test/snapshot-fixture';
import { strengthsOf } from './strengths';

const web: Profile = {
  id: 'p1', name: 'Web制作', serviceName: 'ホームページ制作', target: '製造業', strengths: ['短納期', '補助金対応'],
  cta: '15分のオンライン相談', tone: '丁寧かつ簡潔', signature: '', active: false,
};

describe('proposal profiles', () => {
  it.each([
    ['A\n\n B \n', ['A', 'B']],
    ['\r\n  \r\nA\r\n', ['A']],
    ['', []],
  ])('strengths %j are stored as %j', (text, list) => expect(strengthsOf(text)).toEqual(list));

  it('a card shows the profile; editing it sends all fields with the strengths cleaned', async () => {
    const user = userEvent.setup();
    const { calls } = fakeFetch((call) => json(path(call) === '/api/bootstrap' ? snapshot({ profiles: [web] }) : web));
    renderApp({ route: '/profiles', initial: snapshot({ profiles: [web] }) });
    const card = within(screen.getByTestId('profile-card'));
    expect(card.getByText('停止')).toBeInTheDocument();
    expect(card.getByText('補助金対応')).toBeInTheDocument();
    await user.click(card.getByRole('button', { name: '編集' }));
    const dialog = within(await screen.findByRole('dialog', { name: '提案内容を編集' }));
    const strengths = dialog.getByLabelText('強み（1行に1つ）');
    await user.clear(strengths);
    await user.type(strengths, 'A{Enter}{Enter} B ');
    await user.click(dialog.getByRole('switch', { name: '使用中' }));
    await user.click(dialog.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    const put = calls.find((c) => c.method === 'PUT')!;
    expect(path(put)).toBe('/api/profiles/p1');
    expect(put.body).toEqual({ ...web, strengths: ['A', 'B'], active: true });
  });

  it('a new profile needs a name and a service name; 200 strengths go out whole; a refusal keeps the editor', async () => {
    const user = userEvent.setup();
    const { calls } = fakeFetch((call) =>
      path(call) === '/api/profiles' ? json({ detail: 'サーバーで保存できませんでした' }, 400) : json(snapshot()),
    );
    const { notices } = renderApp({ route: '/profiles', initial: snapshot() });
    await user.click(screen.getByRole('button', { name: '新しく登録' }));
    const dialog = within(await screen.findByRole('dialog', { name: '提案内容を登録' }));
    const save = dialog.getByRole('button', { name: '保存' });
    await user.type(dialog.getByLabelText('管理用の名前'), '  ');
    expect(save).toBeDisabled();
    await user.type(dialog.getByLabelText('管理用の名前'), '清掃');
    expect(save).toBeDisabled();
    await user.type(dialog.getByLabelText('サービス名'), '定期清掃');
    const lines = Array.from({ length: 200 }, (_, i) => `強み${i + 1}`).join('\n');
    await user.click(dialog.getByLabelText('強み（1行に1つ）'));
    await user.paste(lines);
    await user.click(save);
    await waitFor(() => expect(notices.map((n) => n.message)).toContain('サーバーで保存できませんでした'));
    const post = calls.find((c) => path(c) === '/api/profiles')!;
    expect((post.body as Profile).strengths).toHaveLength(200);
    expect(post.body).toMatchObject({ id: '', name: '清掃', serviceName: '定期清掃', active: true });
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(dialog.getByLabelText('強み（1行に1つ）')).toHaveValue(lines);
  });
});
