import { fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { monthText } from '../../lib/format-time';
import { fakeFetch, json, path } from '../../test/fake-fetch';
import { renderApp } from '../../test/render-app';
import { snapshot } from '../../test/snapshot-fixture';

const row = (month: string, service: string, jpy: number) => ({ month, service, calls: 1200, units: 34000, unit: 'トークン', jpy });

describe('usage page', () => {
  it('with no usage offers only the current month and every sum is 0', () => {
    renderApp({ route: '/usage', initial: snapshot() });
    expect(screen.getByLabelText('対象月', { selector: 'input:not([type=hidden])' })).toHaveValue(monthText());
    expect(screen.getAllByText('約 0.0 円')).toHaveLength(3); // total, Gemini, Serper
    expect(screen.getByTestId('budget-percent')).toHaveTextContent('0%');
    expect(screen.queryByText('月間予算の上限に近づいています')).not.toBeInTheDocument();
  });

  it('a past month shows its own figures, and the alert follows the chosen month', async () => {
    const user = userEvent.setup();
    const usage = [row('2025-06', 'Serper 検索', 100), row('2025-05', 'Gemini 入力', 850.25), row('2025-05', 'Serper 検索', 10)];
    renderApp({ route: '/usage', initial: snapshot({ usage, budget: { monthlyJpy: 1000, alertPercent: 80, stopAtLimit: false } }) });
    expect(screen.getByText('サービス別の内訳（2025-06）')).toBeInTheDocument();
    expect(screen.getByText('前月 約860円')).toBeInTheDocument();
    expect(screen.queryByText('月間予算の上限に近づいています')).not.toBeInTheDocument();
    const month = screen.getByLabelText('対象月', { selector: 'input:not([type=hidden])' });
    await user.click(month);
    const option = screen.getAllByRole('option', { hidden: true }).find((o) => o.textContent === '2025-05')!;
    fireEvent.click(option);
    await waitFor(() => expect(month).toHaveValue('2025-05'));
    expect(screen.getByText('サービス別の内訳（2025-05）')).toBeInTheDocument();
    expect(screen.getByText('約 860.3 円')).toBeInTheDocument();
    expect(screen.getAllByText('約 850.3 円')).toHaveLength(2); // Gemini card and row
    expect(screen.getAllByText('34,000 トークン')).toHaveLength(2);
    expect(screen.getAllByText('1,200')).toHaveLength(2);
    expect(screen.getByText('今月の料金目安が予算の 86% に達しました。')).toBeInTheDocument();
    expect(screen.getByTestId('usage-bar')).toHaveAttribute('data-alert', 'true');
  });

  it('the budget form saves numbers, counts an empty budget as 0, and refuses a share outside 1 to 100', async () => {
    const user = userEvent.setup();
    const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(snapshot()) : json({})));
    const { notices } = renderApp({ route: '/usage', initial: snapshot() });
    const budget = screen.getByRole('textbox', { name: '月間予算（円）' });
    const share = screen.getByRole('textbox', { name: '通知する割合（%）' });
    await user.type(budget, '-abc');
    expect(budget).toHaveValue('1000');
    await user.clear(budget);
    await user.clear(share);
    expect(screen.getByText('1〜100 の範囲で入力してください')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '保存' })).toBeDisabled();
    await user.type(share, '90');
    await user.click(screen.getByRole('switch', { name: '予算に達したら収集・AI生成を停止する' }));
    await user.click(screen.getByRole('button', { name: '保存' }));
    await waitFor(() => expect(notices).toContainEqual({ color: 'teal', message: '予算を保存しました' }));
    const put = calls.find((c) => path(c) === '/api/settings/budget')!;
    expect(put.body).toEqual({ monthlyJpy: 0, alertPercent: 90, stopAtLimit: false });
  });
});
