import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { todayText } from '../../lib/format-time';
import { fakeFetch, json, path } from '../../test/fake-fetch';
import { renderApp } from '../../test/render-app';
import { snapshot } from '../../test/snapshot-fixture';

const saved = vi.hoisted(() => [] as { fileName: string; type: string }[]);
vi.mock('../../shell/files', () => ({
  saveFile: async (fileName: string, _bytes: Uint8Array, type: string) => {
    saved.push({ fileName, type });
    return `/home/u/Downloads/${fileName}`;
  },
}));

describe('reports page', () => {
  it('presets this month; an end before the start warns and disables both exports', async () => {
    const user = userEvent.setup();
    renderApp({ route: '/reports', initial: snapshot() });
    const start = screen.getByLabelText('開始日');
    // Japanese order whatever the browser's locale.
    expect(start).toHaveValue(`${todayText().slice(0, 8).replaceAll('-', '/')}01`);
    expect(screen.getByLabelText('終了日')).toHaveValue(todayText().replaceAll('-', '/'));
    await user.clear(start);
    await user.type(start, '2099-01-0');
    expect(screen.getByText('2025/06/03 の形で入力してください')).toBeInTheDocument();
    await user.type(start, '1');
    expect(screen.getByText('開始日は終了日より前にし、期間は1年以内にしてください。')).toBeInTheDocument();
    expect(screen.getByRole('radio', { name: '期間を指定' })).toBeChecked();
    expect(screen.getByRole('button', { name: 'Excel で出力' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'PDF で出力' })).toBeDisabled();
    await user.click(screen.getByText('先月'));
    expect(screen.queryByText('開始日は終了日より前にし、期間は1年以内にしてください。')).not.toBeInTheDocument();
  });

  it('exports a PDF under the server name and reports where it went; a refusal shows the server text', async () => {
    const user = userEvent.setup();
    let refuse = false;
    const { calls } = fakeFetch((call) => {
      if (path(call) === '/api/bootstrap') return json(snapshot());
      if (refuse) return json({ detail: '期間は1年以内にしてください' }, 400);
      return new Response('%PDF-1.7', { headers: { 'X-Filename': encodeURIComponent('営業レポート_20250101-20250131.pdf') } });
    });
    const shown: unknown[] = [];
    const notifications = await import('@mantine/notifications');
    vi.spyOn(notifications.notifications, 'show').mockImplementation((n) => {
      shown.push(n);
      return '';
    });
    renderApp({ route: '/reports', initial: snapshot() });
    await user.click(screen.getByRole('button', { name: 'PDF で出力' }));
    await waitFor(() => expect(shown).toHaveLength(1));
    const body = calls.find((c) => path(c) === '/api/export/report')!.body as Record<string, string>;
    expect(body).toEqual({ start: `${todayText().slice(0, 8)}01`, end: todayText(), format: 'pdf' });
    expect(saved).toEqual([{ fileName: '営業レポート_20250101-20250131.pdf', type: 'application/pdf' }]);
    expect(shown[0]).toMatchObject({
      color: 'teal',
      title: 'レポートを出力しました',
      message: '保存先: /home/u/Downloads/営業レポート_20250101-20250131.pdf',
    });
    refuse = true;
    await user.click(screen.getByRole('button', { name: 'Excel で出力' }));
    await waitFor(() => expect(shown).toHaveLength(2));
    expect(shown[1]).toMatchObject({ color: 'red', title: 'レポートを出力できませんでした', message: '期間は1年以内にしてください' });
    expect(screen.getByRole('button', { name: 'Excel で出力' })).toBeEnabled();
  });
});
