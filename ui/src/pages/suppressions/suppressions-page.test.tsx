import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { fakeFetch, json, path } from '../../test/fake-fetch';
import { pickOption } from '../../test/pick-option';
import { renderApp } from '../../test/render-app';
import { snapshot, suppression } from '../../test/snapshot-fixture';

const entries = [
  suppression({ id: 's1', kind: 'ドメイン', value: 'example.jp', reason: '配信停止リンク' }),
  suppression({ id: 's2', kind: 'メールアドレス', value: 'info@example.co.jp', reason: '手動登録' }),
  suppression({ id: 's3', kind: '電話番号', value: '03-0000-0000', reason: '架電NG' }),
];

async function openDialog() {
  const user = userEvent.setup();
  await user.click(screen.getByRole('button', { name: '登録' }));
  const dialog = within(await screen.findByRole('dialog'));
  return { user, dialog, value: () => dialog.getByLabelText('対象') };
}

describe('suppression list', () => {
  it('filters by kind and counts what is shown', async () => {
    renderApp({ route: '/suppressions', initial: snapshot({ suppressions: entries }) });
    expect(screen.getByTestId('suppression-count')).toHaveTextContent('3 件');
    await pickOption('種類で絞り込み', '電話番号');
    expect(screen.getByTestId('suppression-count')).toHaveTextContent('1 件');
    expect(screen.getByText('03-0000-0000')).toBeInTheDocument();
    expect(screen.queryByText('example.jp')).not.toBeInTheDocument();
  });

  it.each([
    ['メールアドレス', 'INFO@Example.co.jp ', 'すでに登録されています'],
    ['メールアドレス', 'info.example.jp', 'メールアドレスの形式で入力してください（例: info@example.jp）'],
    ['ドメイン', 'Example.JP', 'すでに登録されています'],
    ['ドメイン', 'info@example.jp', 'ドメインは「example.jp」の形で入力してください'],
  ])('%s %j is refused before sending: %s', async (kind, typed, error) => {
    renderApp({ route: '/suppressions', initial: snapshot({ suppressions: entries }) });
    const { user, dialog, value } = await openDialog();
    if (kind !== 'メールアドレス') await pickOption('種類', kind);
    await user.type(value(), typed);
    expect(dialog.getByText(error)).toBeInTheDocument();
    expect(dialog.getByRole('button', { name: '登録' })).toBeDisabled();
  });

  it('registers trimmed, keeps kind and reason for the next entry, and keeps the value when refused', async () => {
    let refuse = false;
    const { calls } = fakeFetch((call) => {
      if (path(call) === '/api/suppressions' && refuse) return json({ detail: '対象を入力してください' }, 400);
      return json(path(call) === '/api/bootstrap' ? snapshot() : {});
    });
    const { notices } = renderApp({ route: '/suppressions', initial: snapshot() });
    let { user, dialog, value } = await openDialog();
    await pickOption('種類', 'ドメイン');
    await pickOption('理由', '電話で拒否');
    await user.type(value(), '  example.com ');
    await user.click(dialog.getByRole('button', { name: '登録' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(calls.find((c) => path(c) === '/api/suppressions')!.body).toEqual({ kind: 'ドメイン', value: 'example.com', reason: '電話で拒否' });

    refuse = true;
    ({ user, dialog, value } = await openDialog());
    expect(dialog.getByLabelText('種類', { selector: 'input:not([type=hidden])' })).toHaveValue('ドメイン');
    expect(dialog.getByLabelText('理由', { selector: 'input:not([type=hidden])' })).toHaveValue('電話で拒否');
    expect(value()).toHaveValue('');
    await user.type(value(), 'example.org');
    await user.click(dialog.getByRole('button', { name: '登録' }));
    await waitFor(() => expect(notices.map((n) => n.message)).toContain('対象を入力してください'));
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(value()).toHaveValue('example.org');
  });

  it('the delete icon removes the entry without asking', async () => {
    const user = userEvent.setup();
    const { calls } = fakeFetch((call) => json(path(call) === '/api/bootstrap' ? snapshot() : { deleted: 's1' }));
    renderApp({ route: '/suppressions', initial: snapshot({ suppressions: entries }) });
    await user.click(screen.getByRole('button', { name: 'example.jp を削除' }));
    await waitFor(() => expect(screen.getByTestId('suppression-count')).toHaveTextContent('0 件'));
    expect(calls.some((c) => c.method === 'DELETE' && path(c) === '/api/suppressions/s1')).toBe(true);
  });
});
