import { Badge, Button, Card, Group, Stack, Text, Title } from '@mantine/core';
import { useEffect, useState } from 'react';
import { formatTime } from '../../lib/format-time';
import { useStore } from '../../store/store-context';

export const kMailTestPollMs = 10_000;

const colorOf = (status: string) => (status === '受信OK' ? 'teal' : status === '受信待ち' ? 'blue' : 'red');

/** Sends one message from the sending account to its own mailbox and waits for it to arrive. */
export function MailTestCard() {
  const { options, sendMailTest, checkMailTest } = useStore();
  const test = options.mailTest;
  const status = test.status ?? '';
  const waiting = status === '受信待ち';
  const [busy, setBusy] = useState(false);

  // While the message is on its way the server looks into the mailbox at every check; each
  // check reloads the snapshot, and a changed status ends the poll.
  useEffect(() => {
    if (!waiting) return;
    const timer = setInterval(() => void checkMailTest(), kMailTestPollMs);
    return () => clearInterval(timer);
  }, [waiting, checkMailTest]);

  async function send() {
    setBusy(true);
    await sendMailTest();
    setBusy(false);
  }

  return (
    <Card withBorder>
      <Title order={4} mb="xs">
        送受信テスト
      </Title>
      <Stack gap="xs">
        <Group>
          <Button loading={busy} disabled={waiting} onClick={() => void send()}>
            テストメールを送る
          </Button>
        </Group>
        <Text size="sm" c="dimmed">
          送信用アカウントから自社の受信箱宛てに1通だけ送り、受信箱に届いたかを確かめます（営業先には送りません）。
          メールサーバーで送信が保留される設定の場合、届くまで数分かかることがあります。
        </Text>
        {status && (
          <Group gap="xs" data-testid="mail-test-state">
            <Badge variant="light" color={colorOf(status)}>
              {status}
            </Badge>
            <Text size="sm">
              {test.to} 宛て ・ 送信 {formatTime(test.sentAt)}
              {test.receivedAt ? ` ・ 受信確認 ${formatTime(test.receivedAt)}` : ''}
            </Text>
          </Group>
        )}
        {waiting && (
          <Text size="sm" c="dimmed">
            10秒ごとに受信箱を確認しています（5分届かなければ「未着」になります）
          </Text>
        )}
        {status === '未着' && (
          <Text size="sm" c="red">
            5分以内に届きませんでした。迷惑メールフォルダや、メールサーバーの送信ログを確認してください。
          </Text>
        )}
        {test.error ? (
          <Text size="sm" c="red">
            {test.error}
          </Text>
        ) : null}
      </Stack>
    </Card>
  );
}
