import { Button, Group, Text } from '@mantine/core';
import { useState } from 'react';
import type { Service } from '../../api/types';
import { CredentialBadge } from '../../components/credential-badge';
import { openExternal } from '../../shell/links';
import { shellBridge } from '../../shell/bridge';
import { useStore } from '../../store/store-context';
import { KeyDialog } from './key-dialog';
import { ServiceRow } from './service-row';

/** A service reached with a key or an account the user types in (search, AI, registry, SMTP). */
export function KeyRow({ service }: { service: Service }) {
  const { retestCredential } = useStore();
  const [open, setOpen] = useState(false);
  const [testing, setTesting] = useState(false);

  async function retest() {
    setTesting(true);
    await retestCredential(service.key);
    setTesting(false);
  }

  return (
    <ServiceRow
      service={service}
      state={
        <>
          <CredentialBadge status={service.status} />
          {service.status !== '接続OK' && service.message ? (
            <Text c="red" size="xs" mt={4}>
              {service.message}
            </Text>
          ) : null}
        </>
      }
      actions={
        <>
          <Group gap="xs" wrap="nowrap" justify="flex-end">
            {service.guideUrl ? <GuideLink url={service.guideUrl} /> : null}
            <Button size="xs" variant="default" onClick={() => setOpen(true)}>
              {service.configured ? '変更' : '登録'}
            </Button>
            {service.configured && (
              <Button size="xs" variant="light" loading={testing} onClick={() => void retest()}>
                テスト
              </Button>
            )}
          </Group>
          <KeyDialog service={service} opened={open} onClose={() => setOpen(false)} />
        </>
      }
    />
  );
}

function GuideLink({ url }: { url: string }) {
  return (
    <Button
      size="xs"
      variant="subtle"
      component="a"
      href={url}
      target="_blank"
      rel="noopener noreferrer"
      onClick={(event: React.MouseEvent) => {
        if (!shellBridge()) return;
        event.preventDefault();
        void openExternal(url);
      }}
    >
      取得先
    </Button>
  );
}
