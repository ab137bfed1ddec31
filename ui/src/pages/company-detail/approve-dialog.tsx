import { Button, Group, Modal, Text } from '@mantine/core';
import { useState } from 'react';
import { DateTextInput } from '../../components/date-text-input';
import { MailUnsentNotice } from '../../components/mail-unsent-notice';
import { slotForApproval } from '../../lib/send-forecast';
import { showNotice } from '../../store/notify';
import { useStore } from '../../store/store-context';

interface Props {
  messageId: string | null;
  onClose(): void;
}

export function ApproveDialog({ messageId, onClose }: Props) {
  return (
    <Modal opened={messageId !== null} onClose={onClose} title="承認して送信予約">
      {messageId && <ApproveForm key={messageId} messageId={messageId} onDone={onClose} />}
    </Modal>
  );
}

function ApproveForm({ messageId, onDone }: { messageId: string; onDone(): void }) {
  const { approveMessage, messages, rules } = useStore();
  // Preset to the slot the queue will really use, so the field never offers a closed hour.
  const [at, setAt] = useState(() => slotForApproval(messages, rules, messageId));
  const [busy, setBusy] = useState(false);

  async function approve() {
    setBusy(true);
    const ok = await approveMessage(messageId, at);
    setBusy(false);
    if (!ok) return;
    onDone();
    showNotice({ color: 'teal', message: '承認して送信予約しました' });
  }

  return (
    <>
      <MailUnsentNotice />
      <DateTextInput withTime label="送信予定日時（これ以降で最も早い送信枠に送ります）" value={at} onChange={setAt} />
      <Text size="sm" c="dimmed" mt="sm">
        送信者情報と配信停止リンクは自動で本文末尾に追加されます。
      </Text>
      <Group justify="flex-end" mt="md">
        <Button variant="default" onClick={onDone}>
          キャンセル
        </Button>
        <Button loading={busy} onClick={() => void approve()}>
          承認する
        </Button>
      </Group>
    </>
  );
}
