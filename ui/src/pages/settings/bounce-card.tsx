import { Button, Card, Group, Stack, Text, Title } from '@mantine/core';
import { useState } from 'react';
import { formatTime } from '../../lib/format-time';
import { useStore } from '../../store/store-context';

/** The read-only look into the sending mailbox for returned mail (SMTP accounts only). */
export function BounceCard({ smtp }: { smtp: boolean }) {
  const { options, checkBounces } = useStore();
  const bounce = options.bounce;
  const [busy, setBusy] = useState(false);

  async function check() {
    setBusy(true);
    await checkBounces();
    setBusy(false);
  }

  return (
    <Card withBorder>
      <Group justify="space-between" mb="xs">
        <Title order={4}>返送メールの自動確認</Title>
        <Button variant="light" loading={busy} disabled={!smtp} onClick={() => void check()}>
          今すぐ確認
        </Button>
      </Group>
      {smtp ? (
        <Stack gap={4}>
          <Text size="sm" c="dimmed">
            送信用アカウントの受信箱を15分おきに読み取り専用で確認し、宛先不明などで返送されたメールを「失敗」にして、その宛先を配信停止リストに登録します。
          </Text>
          <Text size="sm" c="dimmed">
            送ったメールへの返信も読み取ります。「配信停止」などを求める返信はそのアドレスを配信停止リストに登録し、それ以外の返信は活動履歴に「返信」として記録します。
          </Text>
          <Text size="sm">
            最終確認 {formatTime(bounce.checkedAt)} ・ これまでに検知 {bounce.found ?? 0} 件
          </Text>
          {bounce.error ? (
            <Text size="sm" c="red">
              確認できませんでした: {bounce.error}
            </Text>
          ) : null}
        </Stack>
      ) : (
        <Text size="sm" c="dimmed">
          Gmail・Microsoft 365 連携では受信箱を読み取らないため、返送メールは自動で検知しません。返送に気づいたら宛先を配信停止リストに登録してください。
        </Text>
      )}
    </Card>
  );
}
