import { Button, Group, Modal, Text, TextInput } from '@mantine/core';
import { useState } from 'react';
import type { Company } from '../../api/types';
import { useStore } from '../../store/store-context';

interface Props {
  company: Company;
  opened: boolean;
  onClose(): void;
}

/** Clears the sales-refusal warning; the reason goes into the history. */
export function ClearRefusalDialog({ company, opened, onClose }: Props) {
  const { updateCompany } = useStore();
  const [reason, setReason] = useState('');
  const [busy, setBusy] = useState(false);

  async function clear() {
    setBusy(true);
    const ok = await updateCompany(company.id, { clearReason: reason.trim() });
    setBusy(false);
    if (!ok) return;
    setReason('');
    onClose();
  }

  return (
    <Modal opened={opened} onClose={onClose} title="営業お断り警告の解除">
      <Text size="sm" style={{ overflowWrap: 'anywhere' }}>
        「{company.salesRefusal}」の警告を解除すると、メール・フォームを送信できるようになります。解除の理由は活動履歴に記録されます。
      </Text>
      <TextInput
        mt="md"
        label="解除する理由"
        placeholder="例: 先方担当者から資料送付の了承を得た"
        value={reason}
        onChange={(e) => setReason(e.currentTarget.value)}
      />
      <Group justify="flex-end" mt="md">
        <Button variant="default" onClick={onClose}>
          キャンセル
        </Button>
        <Button color="orange" disabled={reason.trim() === ''} loading={busy} onClick={() => void clear()}>
          解除する
        </Button>
      </Group>
    </Modal>
  );
}
