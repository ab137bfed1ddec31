import { Alert, Box, Button, Drawer, Group, Stack, Text } from '@mantine/core';
import { useState } from 'react';
import { Link } from 'react-router';
import type { Message } from '../../api/types';
import { CopyableText } from '../../components/copyable-text';
import { MailUnsentNotice } from '../../components/mail-unsent-notice';
import { nextSendSlot } from '../../lib/next-send-slot';
import { showNotice } from '../../store/notify';
import { useStore } from '../../store/store-context';

interface Props {
  message: Message | null;
  canSend: boolean;
  onClose(): void;
}

/** Reads one e-mail as it will go out and approves it for the next sending slot. */
export function ReviewDrawer({ message: m, canSend, onClose }: Props) {
  const { tenant, rules, approveMessage } = useStore();
  const [busy, setBusy] = useState(false);

  async function approve() {
    if (!m) return;
    setBusy(true);
    const ok = await approveMessage(m.id, nextSendSlot(rules));
    setBusy(false);
    if (!ok) return;
    onClose();
    showNotice({ color: 'teal', message: '承認して送信予約しました' });
  }

  return (
    <Drawer opened={m !== null} onClose={onClose} position="right" size="lg" title="メールの確認">
      {m && (
        <Stack gap="sm">
          <Text size="sm" style={{ overflowWrap: 'anywhere' }}>
            宛先: {m.to}
          </Text>
          {!canSend && <Alert color="orange">営業お断り表記または配信停止のため送信できません。</Alert>}
          <CopyableText label="件名" value={m.subject} minRows={1} />
          <CopyableText label="本文" value={m.body} minRows={12} />
          {rules.autoFooter && (
            <Box p="sm" bg="var(--mantine-color-default-hover)" style={{ borderRadius: 'var(--mantine-radius-md)' }}>
              <Text size="xs" fw={700} mb={4}>
                送信時に自動で追加される内容
              </Text>
              <Text size="xs" c="dimmed" style={{ overflowWrap: 'anywhere' }}>
                送信者: {tenant.name}（{tenant.address || '住所未設定'}）／ 「配信停止とご返信ください」の案内（返信が来たら「配信停止・お断り」に登録してください）
              </Text>
            </Box>
          )}
          {m.status === '下書き' && <MailUnsentNotice />}
          <Group justify="flex-end" mt="sm">
            <Button component={Link} to={`/companies/${m.companyId}`} variant="default" onClick={onClose}>
              企業詳細で編集
            </Button>
            {m.status === '下書き' && (
              <Button disabled={!canSend} loading={busy} onClick={() => void approve()}>
                承認して送信予約
              </Button>
            )}
          </Group>
        </Stack>
      )}
    </Drawer>
  );
}
