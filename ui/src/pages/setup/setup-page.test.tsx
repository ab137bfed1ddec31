import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import type { Snapshot } from '../../api/types';
import { fakeFetch, json, path } from '../../test/fake-fetch';
import { renderApp } from '../../test/render-app';
import { pickOption } from '../../test/pick-option';
import { readyAccount, snapshot } from '../../test/snapshot-fixture';

const fresh = (): Snapshot => snapshot({ setupDone: false, tenant: { name: '', address: '', phone: '', email: '' } });
const named = (): Snapshot => ({ ...fresh(), me: { ...fresh().me, name: '山田' }, tenant: { ...fresh().tenant, name: 'x' } });

describe('first-run wizard', () => {
  it('runs from company data to a first profile; はじめる sets setupDone and the banner names what is still missing', async () => {
    const user = userEvent.setup();
    let done = false;
    const { calls } = fakeFetch((call) => {
      if (path(call) === '/api/settings/company' && (call.body as { setupDone?: boolean }).setupDone) done = true;
      return json(path(call) === '/api/bootstrap' ? { ...fresh(), setupDone: done } : {});
    });
    renderApp({ route: '/setup', initial: fresh() });
    const next = () => screen.getByRole('button', { name: '次へ' });
    expect(next()).toBeDisabled();
    await user.type(screen.getByLabelText('会社名'), '株式会社サンプル');
    expect(screen.getByLabelText(/あなたのお名前/)).toHaveValue(''); // the server's stand-in name is never offered
    expect(next()).toBeDisabled();
    await user.type(screen.getByLabelText(/あなたのお名前/), '山田 太郎');
    await user.type(screen.getByLabelText('問い合わせ用メール'), 'info.example.jp');
    expect(next()).toBeDisabled();
    await user.clear(screen.getByLabelText('問い合わせ用メール'));
    await user.type(screen.getByLabelText('問い合わせ用メール'), 'info@example.jp');
    await user.click(next());
    await screen.findByText(/取得手順/);
    expect(screen.getByText('企業を探す検索', { selector: 'p' })).toBeInTheDocument();
    // 0.001 dollars a credit at 150 yen a dollar.
    expect(screen.getByText(/検索1回（1クレジット）あたり約0\.15円/)).toBeInTheDocument();
    expect(calls.find((c) => path(c) === '/api/settings/company')!.body).toEqual({
      name: '株式会社サンプル', address: '', phone: '', email: 'info@example.jp', userName: '山田 太郎',
    });
    for (let i = 0; i < 4; i++) await user.click(next()); // the keys and the mail account are optional here
    await user.type(await screen.findByLabelText('サービス名'), '定期清掃');
    await user.type(screen.getByLabelText('強み（1行に1つ）'), 'A{Enter}{Enter} B ');
    await user.click(next());
    await screen.findByText('まだ使えない機能があります');
    expect(screen.getByText('メール送信: 未登録 — 承認したメールは送信されません')).toBeInTheDocument();
    expect(calls.find((c) => path(c) === '/api/profiles')!.body).toEqual({
      id: '', name: '定期清掃', serviceName: '定期清掃', target: '', strengths: ['A', 'B'], cta: '',
      tone: '丁寧かつ簡潔', signature: '', active: true,
    });
    await user.click(screen.getByRole('button', { name: 'はじめる' }));
    await screen.findByRole('heading', { name: 'ダッシュボード' }, { timeout: 5000 });
    expect(done).toBe(true);
    expect(screen.getByRole('status')).toHaveTextContent(/^会社情報: 未入力 — .*（ほか 4 件）初期設定を開く$/);
  });

  it('a refused company save keeps the wizard on its step with what was typed; あとで設定 leaves without saving', async () => {
    const user = userEvent.setup();
    const { calls } = fakeFetch((call) =>
      path(call) === '/api/settings/company' ? json({ detail: '入力内容を確認してください' }, 422) : json(fresh()),
    );
    const { notices } = renderApp({ route: '/setup', initial: fresh() });
    await user.type(screen.getByLabelText('会社名'), '株式会社サンプル');
    await user.type(screen.getByLabelText(/あなたのお名前/), '山田');
    await user.click(screen.getByRole('button', { name: '次へ' }));
    await waitFor(() => expect(notices.map((n) => n.message)).toContain('入力内容を確認してください'));
    expect(screen.getByLabelText('会社名')).toHaveValue('株式会社サンプル');
    await user.click(screen.getByRole('button', { name: 'あとで設定' }));
    await screen.findByText(/^会社情報: 未入力/);
    expect(calls.filter((c) => path(c) === '/api/settings/company')).toHaveLength(1);
  });

  it('the registry step marks the ID as applied for; a key is sent trimmed and kept when refused', async () => {
    const user = userEvent.setup();
    const nta = { key: 'nta', name: '国税庁 法人番号API', purpose: '法人番号', required: false, guideUrl: '', configured: false,
      maskedKey: '', lastCheckedAt: '', status: 'エラー', message: '接続できません（HTTP 403。IDを確認してください）', oauth: false, available: false };
    const { calls } = fakeFetch((call) => json(path(call) === '/api/bootstrap' ? { ...named(), services: [nta] } : nta));
    renderApp({ route: '/setup', initial: { ...named(), services: [nta] } });
    for (let i = 0; i < 3; i++) await user.click(screen.getByRole('button', { name: '次へ' }));
    await user.type(await screen.findByLabelText('APIキー / ID'), ' bad-id \n');
    await user.click(screen.getByRole('button', { name: '保存して接続テスト' }));
    await waitFor(() => expect(calls.map(path)).toContain('/api/credentials/nta'));
    expect(calls.find((c) => path(c) === '/api/credentials/nta')!.body).toEqual({ value: 'bad-id' });
    expect(screen.getByText('接続できません（HTTP 403。IDを確認してください）')).toBeInTheDocument();
    expect(screen.getByLabelText('APIキー / ID')).not.toHaveValue('');
    await user.click(screen.getByRole('button', { name: '申請済み・発行待ちにする' }));
    await waitFor(() => expect(calls.filter((c) => path(c) === '/api/credentials/nta').map((c) => c.body)).toContainEqual({ pending: true }));
    // Only earlier steps can be chosen by clicking.
    await user.click(screen.getByRole('button', { name: /自社サービス/ }));
    expect(screen.getByText('未登録でも、マップ検索とCSV取込でリード収集できます。')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: /会社情報/ }));
    expect(screen.getByLabelText('会社名')).toHaveValue('x');
  });

  it('the last screen names a failed mail account; its button opens the mail step, where a preset fills server and port', async () => {
    const user = userEvent.setup();
    const failing = readyAccount({ smtp: { status: 'エラー', message: '接続できません: HostNotFoundError' } });
    fakeFetch(() => json(snapshot(failing)));
    renderApp({ route: '/setup?step=6', initial: snapshot(failing) });
    expect(screen.getByText('まだ使えない機能があります')).toBeInTheDocument();
    expect(screen.getByText('メール送信: 接続できません（HostNotFound）— 承認したメールは送信されません')).toBeInTheDocument();
    expect(screen.getByText('企業を探す検索: 接続OK')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'メール送信を設定する' }));
    await pickOption('メールサービス', 'Microsoft 365');
    expect(screen.getByLabelText('SMTPサーバー')).toHaveValue('smtp.office365.com');
    expect(screen.getByLabelText('ポート', { selector: 'input' })).toHaveValue('587');
    expect(screen.queryByLabelText('受信サーバー（IMAP・任意）')).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: /詳細設定/ }));
    expect(screen.getByLabelText('受信サーバー（IMAP・任意）')).toHaveValue('outlook.office365.com');
  });

  it('with everything required working the last screen says so', () => {
    renderApp({ route: '/setup?step=6', initial: snapshot(readyAccount()) });
    expect(screen.getByText('初期設定が完了しました')).toBeInTheDocument();
    expect(screen.getByText('法人番号の公開データ: 接続OK')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /を設定する$/ })).not.toBeInTheDocument();
  });
});
