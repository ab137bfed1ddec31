import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, expect, it, vi } from 'vitest';
import { renderApp } from '../test/render-app';
import { snapshot } from '../test/snapshot-fixture';

afterEach(() => {
  delete window.__KOVANTA_SHELL__;
});

it('inside the shell an offered update shows its panel; a failed install brings the buttons back', async () => {
  const commands: string[] = [];
  window.__KOVANTA_SHELL__ = {
    invoke: vi.fn(async (command: string, _args?: unknown, onEvent?: (e: unknown) => void) => {
      commands.push(command);
      if (command === 'check_update') return { version: '1.1.0', currentVersion: '1.0.0', body: '修正\n改善' } as never;
      if (command === 'install_update') {
        onEvent?.({ event: 'Started', data: { contentLength: 100 } });
        onEvent?.({ event: 'Progress', data: { chunkLength: 40 } });
        throw '署名を確認できません';
      }
      return undefined as never;
    }),
  };
  const user = userEvent.setup();
  renderApp({ initial: snapshot() });
  expect(await screen.findByText('新しいバージョンがあります')).toBeInTheDocument();
  expect(screen.getByText('バージョン 1.1.0 が利用できます（現在 1.0.0）。')).toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: '更新して再起動' }));
  expect(await screen.findByText('更新に失敗しました: 署名を確認できません')).toBeInTheDocument();
  expect(screen.getByRole('button', { name: 'あとで' })).toBeInTheDocument();
  expect(commands).toEqual(['check_update', 'install_update']);
});
