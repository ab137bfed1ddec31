import { Button, Group, Modal, Select, Stack, TextInput } from '@mantine/core';
import { useState } from 'react';
import { useStore } from '../../store/store-context';
import { kReasons, kSuppressionKinds, placeholderOf, storedValue, valueError } from './suppression-words';

/** Registers one entry; kind and reason stay chosen for the next one. */
export function SuppressionDialog({ opened, onClose }: { opened: boolean; onClose: () => void }) {
  const { suppressions, addSuppression } = useStore();
  const [kind, setKind] = useState('メールアドレス');
  const [value, setValue] = useState('');
  const [reason, setReason] = useState('手動登録');
  const [busy, setBusy] = useState(false);
  const duplicate = suppressions.some((s) => s.kind === kind && storedValue(s.kind, s.value) === storedValue(kind, value));
  const error = valueError(kind, value) ?? (duplicate ? 'すでに登録されています' : undefined);

  async function add() {
    setBusy(true);
    const done = await addSuppression({ kind, value: value.trim(), reason });
    setBusy(false);
    // A refusal keeps the dialog and what was typed; the notification says why.
    if (done) {
      setValue('');
      onClose();
    }
  }

  return (
    <Modal opened={opened} onClose={onClose} title="配信停止・お断りを登録">
      <Stack>
        <Select label="種類" data={kSuppressionKinds} value={kind} allowDeselect={false} onChange={(v) => v && setKind(v)} />
        <TextInput
          label="対象"
          placeholder={placeholderOf(kind)}
          value={value}
          onChange={(e) => setValue(e.currentTarget.value)}
          error={error}
          data-autofocus
        />
        <Select label="理由" data={kReasons} value={reason} allowDeselect={false} onChange={(v) => v && setReason(v)} />
        <Group justify="flex-end">
          <Button loading={busy} disabled={!value.trim() || error !== undefined} onClick={() => void add()}>
            登録
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
