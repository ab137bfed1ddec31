import { Alert, Button, Group, Text } from '@mantine/core';
import { IconPlayerPlay, IconPlayerPause } from '@tabler/icons-react';
import { useState } from 'react';
import type { SendPause } from '../../api/types';
import { formatTime } from '../../lib/format-time';

/** The red notice of a paused queue: why it stopped, since when, and the way to go on. */
export function SendPauseAlert({ pause, onResume }: { pause: SendPause; onResume: () => Promise<boolean> }) {
  const [busy, setBusy] = useState(false);
  async function resume() {
    setBusy(true);
    await onResume();
    setBusy(false);
  }
  return (
    <Alert color="red" variant="light" mb="md" icon={<IconPlayerPause size={18} />} title="メール送信を一時停止しています">
      <Text size="sm">{pause.reason}</Text>
      <Text size="sm" c="dimmed" mt={4}>
        {formatTime(pause.pausedAt)} に自動で停止しました。原因を確かめてから再開してください。
      </Text>
      <Group mt="sm">
        <Button color="red" size="xs" leftSection={<IconPlayerPlay size={14} />} loading={busy} onClick={() => void resume()}>
          送信を再開
        </Button>
      </Group>
    </Alert>
  );
}
