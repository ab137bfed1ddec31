import { Badge, Button, Group, Text } from '@mantine/core';
import { useState } from 'react';
import type { Service } from '../../api/types';
import { openAddress } from '../../shell/links';
import { useStore } from '../../store/store-context';
import { ServiceRow } from './service-row';

function badgeOf(service: Service): { text: string; color: string } {
  const text = service.configured ? service.status : service.available ? '未連携' : '準備中';
  const color = text === '接続OK' ? 'teal' : text === 'エラー' ? 'red' : 'gray';
  return { text, color };
}

/** A mail provider reached through its own sign-in page; the sign-in ends at the server. */
export function OAuthRow({ service }: { service: Service }) {
  const { retestCredential, deleteCredential, startOAuth, reload } = useStore();
  const [busy, setBusy] = useState<'' | 'test' | 'delete' | 'start' | 'reload'>('');
  const badge = badgeOf(service);

  async function run(kind: typeof busy, work: () => Promise<unknown>) {
    setBusy(kind);
    await work();
    setBusy('');
  }

  async function start() {
    const address = await startOAuth(service.key);
    if (address) await openAddress(address);
  }

  return (
    <ServiceRow
      service={service}
      state={
        <>
          <Badge variant="light" color={badge.color}>
            {badge.text}
          </Badge>
          {!service.available && (
            <Text c="dimmed" size="xs" mt={4}>
              Kovanta の提供元が連携の準備を済ませると利用できます
            </Text>
          )}
          {service.status === 'エラー' && service.message ? (
            <Text c="red" size="xs" mt={4}>
              {service.message}
            </Text>
          ) : null}
        </>
      }
      actions={
        <Group gap="xs" wrap="nowrap" justify="flex-end">
          {service.configured ? (
            <>
              <Button size="xs" variant="light" loading={busy === 'test'} onClick={() => void run('test', () => retestCredential(service.key))}>
                テスト
              </Button>
              <Button size="xs" color="red" variant="light" loading={busy === 'delete'} onClick={() => void run('delete', () => deleteCredential(service.key))}>
                解除
              </Button>
            </>
          ) : (
            <>
              <Button size="xs" disabled={!service.available} loading={busy === 'start'} onClick={() => void run('start', start)}>
                連携する
              </Button>
              <Button size="xs" variant="default" loading={busy === 'reload'} onClick={() => void run('reload', reload)}>
                状態を更新
              </Button>
            </>
          )}
        </Group>
      }
    />
  );
}
