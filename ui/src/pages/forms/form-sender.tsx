import { Alert, Anchor, Badge, Card, Group, Stack, Text } from '@mantine/core';
import { Link } from 'react-router';
import type { Company, Message } from '../../api/types';
import { CopyableText } from '../../components/copyable-text';
import { FormSendButtons } from '../../components/form-send-buttons';
import { showNotice } from '../../store/notify';

interface Props {
  message: Message;
  company: Company | undefined;
  canSend: boolean;
}

/** The chosen form text with the steps to send it by hand and the button that records it. */
export function FormSender({ message: m, company, canSend }: Props) {
  const name = company?.name ?? '（削除された企業）';

  return (
    <Card withBorder>
      <Stack gap="sm">
        <Group justify="space-between" align="flex-start" wrap="nowrap">
          <div style={{ minWidth: 0 }}>
            {company ? (
              <Anchor component={Link} to={`/companies/${company.id}`} fw={700} size="lg" style={{ overflowWrap: 'anywhere' }}>
                {company.name}
              </Anchor>
            ) : (
              <Text fw={700}>{name}</Text>
            )}
            <Text size="sm" c="dimmed" style={{ overflowWrap: 'anywhere' }}>
              {m.to}
            </Text>
          </div>
          <Badge color={m.status === '送信済み' ? 'teal' : 'gray'} variant="light" style={{ flexShrink: 0 }}>
            {m.status}
          </Badge>
        </Group>
        {!canSend && <Alert color="orange">営業お断り表記または配信停止のため、送信しないでください。</Alert>}
        <div>
          <Text fw={700} size="sm">
            手順
          </Text>
          <Text size="sm">① 「フォームを開く」→ ② 会社名・氏名・電話などを入力 → ③ 件名と本文をコピーして貼り付け → ④ 送信 → ⑤「送信済みにする」</Text>
        </div>
        <CopyableText label="件名" value={m.subject} minRows={1} />
        <CopyableText label={`本文（${m.body.length}文字）`} value={m.body} minRows={10} />
        {m.status === '下書き' && (
          <Group gap="xs">
            <FormSendButtons
              message={m}
              canSend={canSend}
              onSent={() => showNotice({ color: 'teal', message: `${name} をフォーム送信済みにしました` })}
            />
          </Group>
        )}
      </Stack>
    </Card>
  );
}
