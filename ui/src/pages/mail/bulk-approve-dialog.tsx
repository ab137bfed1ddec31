import { Button, Group, Modal, Stack, Text } from '@mantine/core';
import { MailUnsentNotice } from '../../components/mail-unsent-notice';

interface Props {
  opened: boolean;
  count: number;
  leftOut: number;
  forecast: string;
  busy: boolean;
  onConfirm: () => void;
  onClose: () => void;
}

/** Bulk approval asks first, with when the queue will really send them. */
export function BulkApproveDialog({ opened, count, leftOut, forecast, busy, onConfirm, onClose }: Props) {
  return (
    <Modal opened={opened} onClose={onClose} title="一括承認の確認" centered>
      <Stack gap="sm">
        <MailUnsentNotice />
        <Text size="sm">{count} 件を承認して送信予約します。</Text>
        <Text size="sm" fw={700} data-testid="approval-forecast">
          {forecast}
        </Text>
        {leftOut > 0 && <Text size="sm">送信できない {leftOut} 件は除外します。</Text>}
        <Text size="xs" c="dimmed">
          送信時刻は、配信ルール（時間帯・上限・送信間隔）と送信待ちのメールから見込んだ目安です。
        </Text>
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            キャンセル
          </Button>
          <Button loading={busy} disabled={count === 0} onClick={onConfirm}>
            承認して送信予約
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
