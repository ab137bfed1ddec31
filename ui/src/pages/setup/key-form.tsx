import { Anchor, Badge, Box, Button, Group, List, PasswordInput, Stack, Text } from '@mantine/core';
import { useState, type ReactNode } from 'react';
import type { Service } from '../../api/types';
import { CredentialBadge } from '../../components/credential-badge';
import { cleanKey } from '../../lib/input-checks';
import { openExternal } from '../../shell/links';
import { shellBridge } from '../../shell/bridge';
import { useStore } from '../../store/store-context';
import type { StepInfo } from './wizard-steps';

/** One outside service's key with the steps to obtain it; a refused key stays in the field. */
interface Props {
  service: Service;
  /** What the step does, the heading. */
  title: string;
  info: StepInfo;
  steps: ReactNode[];
  children?: ReactNode;
}

export function KeyForm({ service, title, info, steps, children }: Props) {
  const { saveCredential } = useStore();
  const [value, setValue] = useState('');
  const [busy, setBusy] = useState(false);

  async function save() {
    setBusy(true);
    const answer = await saveCredential(service.key, { value: cleanKey(value) });
    setBusy(false);
    if (answer?.status === '接続OK') setValue('');
  }

  return (
    <Stack gap="sm">
      <Group gap="xs">
        <Text fw={700} size="lg">
          {title}
        </Text>
        <CredentialBadge status={service.status} />
        {!service.required && (
          <Badge variant="outline" color="gray">
            任意
          </Badge>
        )}
      </Group>
      <Text size="sm">{info.purpose}</Text>
      <Text size="sm">料金の目安: {info.cost}</Text>
      <Box p="sm" style={{ border: '1px solid var(--mantine-color-default-border)', borderRadius: 8 }}>
        <Text size="sm" fw={700} mb={4}>
          取得手順（{service.name}）
        </Text>
        <List type="ordered" size="sm">
          {steps.map((step, i) => (
            <List.Item key={i}>{step}</List.Item>
          ))}
        </List>
        {service.guideUrl && (
          <Anchor
            size="sm"
            href={service.guideUrl}
            target="_blank"
            rel="noopener noreferrer"
            onClick={(event) => {
              if (!shellBridge()) return;
              event.preventDefault();
              void openExternal(service.guideUrl);
            }}
          >
            取得ページを開く
          </Anchor>
        )}
      </Box>
      <PasswordInput
        label="APIキー / ID"
        placeholder={service.configured ? `登録済み（${service.maskedKey}）` : '貼り付けてください'}
        description="キーはサーバーで暗号化して保管され、画面には末尾4文字のみ表示されます"
        value={value}
        onChange={(e) => setValue(e.currentTarget.value)}
        autoComplete="off"
      />
      {service.message ? (
        <Text size="sm" c={service.status === '接続OK' ? 'teal' : 'red'}>
          {service.message}
        </Text>
      ) : null}
      <Group>
        <Button loading={busy} disabled={cleanKey(value) === ''} onClick={() => void save()}>
          保存して接続テスト
        </Button>
        {children}
      </Group>
    </Stack>
  );
}
