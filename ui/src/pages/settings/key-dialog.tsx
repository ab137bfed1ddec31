import { Button, Group, Modal, PasswordInput, Stack } from '@mantine/core';
import { useState } from 'react';
import type { Service } from '../../api/types';
import { SmtpAccountForm } from '../../components/smtp-account-form';
import { cleanKey } from '../../lib/input-checks';
import { useStore } from '../../store/store-context';

/** Registers or replaces a key; the SMTP service gets the whole account form. */
export function KeyDialog({ service, opened, onClose }: { service: Service; opened: boolean; onClose: () => void }) {
  const smtp = service.key === 'smtp';
  return (
    <Modal opened={opened} onClose={onClose} title={service.name} size={smtp ? 'lg' : 'md'}>
      {smtp ? <SmtpAccountForm onSaved={onClose} /> : <KeyField service={service} onSaved={onClose} />}
    </Modal>
  );
}

function KeyField({ service, onSaved }: { service: Service; onSaved: () => void }) {
  const { saveCredential } = useStore();
  const [value, setValue] = useState('');
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState('');

  async function save() {
    setBusy(true);
    const answer = await saveCredential(service.key, { value: cleanKey(value) });
    setBusy(false);
    // A refused or failed key stays in the open dialog so the user can correct it.
    if (answer?.status === '接続OK') {
      setValue('');
      setFailure('');
      onSaved();
    } else if (answer) {
      setFailure(answer.message || answer.status);
    }
  }

  return (
    <Stack>
      <PasswordInput
        label="APIキー / ID"
        description="暗号化して保存され、Kovanta の提供元も閲覧できません"
        value={value}
        onChange={(e) => setValue(e.currentTarget.value)}
        autoComplete="off"
        data-autofocus
        error={failure || undefined}
      />
      <Group justify="flex-end">
        <Button loading={busy} disabled={cleanKey(value) === ''} onClick={() => void save()}>
          保存して接続テスト
        </Button>
      </Group>
    </Stack>
  );
}
