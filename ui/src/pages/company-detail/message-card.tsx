import { Alert, Badge, Button, Card, Group, Stack, Text, TextInput, Textarea } from '@mantine/core';
import { IconForms, IconMail } from '@tabler/icons-react';
import { useMemo, useState } from 'react';
import type { Message } from '../../api/types';
import { CopyableText } from '../../components/copyable-text';
import { FormSendButtons } from '../../components/form-send-buttons';
import { formatTime } from '../../lib/format-time';
import { plannedSendTimes } from '../../lib/send-forecast';
import { useStore } from '../../store/store-context';

const kStatusColor: Record<string, string> = { 送信済み: 'teal', 下書き: 'gray' };

interface Props {
  message: Message;
  canSend: boolean;
  onApprove(id: string): void;
}

/** One drafted or sent message of the company: read, edit, approve, or record a form as sent. */
export function MessageCard({ message: m, canSend, onApprove }: Props) {
  const [editing, setEditing] = useState(false);
  const isEmail = m.channel === 'email';
  const draft = m.status === '下書き';
  return (
    <Card withBorder>
      <Group justify="space-between" mb="sm" wrap="wrap" gap="xs">
        <Group gap={6}>
          {isEmail ? <IconMail size={18} /> : <IconForms size={18} />}
          <Text fw={700}>{isEmail ? 'メール' : '問い合わせフォーム'}</Text>
          <Badge color={kStatusColor[m.status] ?? 'blue'} variant="light">
            {m.status}
          </Badge>
        </Group>
        <Text size="sm" c="dimmed" style={{ overflowWrap: 'anywhere' }}>
          宛先: {m.to}
        </Text>
      </Group>
      {draft && !canSend && (
        <Alert color="orange" mb="sm">
          営業お断り表記または配信停止のため、送信できません。
        </Alert>
      )}
      {editing ? (
        <MessageEditor message={m} onDone={() => setEditing(false)} />
      ) : (
        <Stack gap="xs">
          <CopyableText label="件名" value={m.subject} minRows={1} />
          <CopyableText label="本文" value={m.body} minRows={6} />
          {draft && <DraftButtons message={m} canSend={canSend} onEdit={() => setEditing(true)} onApprove={onApprove} />}
        </Stack>
      )}
      {m.sentAt && (
        <Text size="sm" c="dimmed" mt="xs">
          送信日時 {formatTime(m.sentAt)}（承認: {m.approvedBy}）
        </Text>
      )}
      {m.status === '送信予約' && (
        <Text size="sm" c="dimmed" mt="xs">
          送信予定 <PlannedTime message={m} />（配信ルールの時間帯・上限内で送信されます）
        </Text>
      )}
      {m.error && (
        <Text size="sm" c="red" mt="xs" style={{ overflowWrap: 'anywhere' }}>
          {m.error}
        </Text>
      )}
    </Card>
  );
}

/** The slot the send pass will really use for a queued e-mail, as the e-mail page shows it. */
function PlannedTime({ message: m }: { message: Message }) {
  const { messages, rules } = useStore();
  const planned = useMemo(() => plannedSendTimes(messages, rules).get(m.id), [messages, rules, m.id]);
  return <>{formatTime(planned ?? m.scheduledAt)}</>;
}

function DraftButtons({ message: m, canSend, onEdit, onApprove }: { message: Message; canSend: boolean; onEdit(): void; onApprove(id: string): void }) {
  return (
    <Group gap="xs" mt="xs">
      <Button variant="default" onClick={onEdit}>
        編集
      </Button>
      {m.channel === 'email' ? (
        <Button disabled={!canSend} onClick={() => onApprove(m.id)}>
          承認して送信予約
        </Button>
      ) : (
        <FormSendButtons message={m} canSend={canSend} />
      )}
    </Group>
  );
}

function MessageEditor({ message, onDone }: { message: Message; onDone(): void }) {
  const { editMessage } = useStore();
  const [subject, setSubject] = useState(message.subject);
  const [body, setBody] = useState(message.body);
  const [busy, setBusy] = useState(false);
  async function save() {
    setBusy(true);
    const ok = await editMessage(message.id, subject, body);
    setBusy(false);
    if (ok) onDone();
  }
  return (
    <Stack gap="xs">
      <TextInput label="件名" value={subject} onChange={(e) => setSubject(e.currentTarget.value)} />
      <Textarea label="本文" autosize minRows={8} maxRows={30} value={body} onChange={(e) => setBody(e.currentTarget.value)} />
      <Group justify="space-between">
        <Text size="xs" c="dimmed">
          {body.length} 文字
        </Text>
        <Group gap="xs">
          <Button variant="default" onClick={onDone}>
            キャンセル
          </Button>
          <Button loading={busy} onClick={() => void save()}>
            保存
          </Button>
        </Group>
      </Group>
    </Stack>
  );
}
