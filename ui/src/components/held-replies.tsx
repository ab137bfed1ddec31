import { Alert, Button, Group, Stack, Text } from '@mantine/core';
import { IconMailQuestion } from '@tabler/icons-react';
import { useState } from 'react';
import type { HeldReply } from '../api/types';
import { formatTime } from '../lib/format-time';
import { useStore } from '../store/store-context';

function HeldReplyItem({ reply, companyName }: { reply: HeldReply; companyName: string }) {
  const { stopAfterReply, continueAfterReply } = useStore();
  const [busy, setBusy] = useState<'stop' | 'continue' | null>(null);
  async function decide(which: 'stop' | 'continue') {
    setBusy(which);
    await (which === 'stop' ? stopAfterReply(reply.id) : continueAfterReply(reply.id));
    setBusy(null);
  }
  const label = `${reply.from} からの返信`;
  return (
    <div role="group" aria-label={label}>
      <Text size="sm" fw={600}>
        {companyName ? `${companyName}（${reply.from}）` : reply.from}
        <Text span size="xs" c="dimmed" ml="xs">
          {formatTime(reply.receivedAt)}
          {reply.subject ? ` ・ ${reply.subject}` : ''}
        </Text>
      </Text>
      <Text size="sm" style={{ whiteSpace: 'pre-wrap' }} mt={4} p="xs" bg="var(--mantine-color-gray-0)">
        {reply.text || '（本文なし）'}
      </Text>
      {reply.modelReason && (
        <Text size="xs" c="dimmed" mt={4}>
          AIの所見: {reply.modelReason}
        </Text>
      )}
      <Group mt="xs" gap="xs">
        <Button size="xs" color="red" loading={busy === 'stop'} disabled={busy !== null} onClick={() => void decide('stop')}>
          配信停止にする
        </Button>
        <Button size="xs" variant="default" loading={busy === 'continue'} disabled={busy !== null} onClick={() => void decide('continue')}>
          送信を続ける
        </Button>
      </Group>
    </div>
  );
}

/** 「要確認の返信」: replies that may ask to stop mail, each with its text and the two decisions. Renders nothing when none is held. */
export function HeldReplies() {
  const { heldReplies, companies } = useStore();
  if (heldReplies.length === 0) return null;
  const nameOf = (id: string) => companies.find((c) => c.id === id)?.name ?? '';
  return (
    <Alert color="orange" variant="light" mb="md" icon={<IconMailQuestion size={18} />} title={`要確認の返信（${heldReplies.length} 件）`}>
      <Text size="xs" c="dimmed" mb="sm">
        配信停止の依頼かどうか判断できなかった返信です。確認が済むまで、このアドレスへのメールは送信しません。
      </Text>
      <Stack gap="md">
        {heldReplies.map((r) => (
          <HeldReplyItem key={r.id} reply={r} companyName={nameOf(r.companyId)} />
        ))}
      </Stack>
    </Alert>
  );
}
