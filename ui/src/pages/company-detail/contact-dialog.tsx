import { Button, Group, Modal, Stack, Text, TextInput, Textarea } from '@mantine/core';
import { useState } from 'react';
import type { Contact } from '../../api/types';
import { useStore } from '../../store/store-context';

type Fields = Pick<Contact, 'name' | 'department' | 'title' | 'phone' | 'email' | 'note'>;
const kEmpty: Fields = { name: '', department: '', title: '', phone: '', email: '', note: '' };

interface Props {
  companyId: string;
  /** The contact to edit, a new one (null), or closed (undefined). */
  contact: Contact | null | undefined;
  onClose(): void;
}

export function ContactDialog({ companyId, contact, onClose }: Props) {
  return (
    <Modal
      opened={contact !== undefined}
      onClose={onClose}
      title={contact ? '担当者を編集' : '担当者を追加'}
    >
      {contact !== undefined && <ContactForm key={contact?.id ?? 'new'} companyId={companyId} contact={contact} onDone={onClose} />}
    </Modal>
  );
}

function ContactForm({ companyId, contact, onDone }: { companyId: string; contact: Contact | null; onDone(): void }) {
  const { saveContact } = useStore();
  const [fields, setFields] = useState<Fields>(contact ?? kEmpty);
  const [busy, setBusy] = useState(false);
  const field = (key: keyof Fields) => ({
    value: fields[key],
    onChange: (e: { currentTarget: { value: string } }) => setFields({ ...fields, [key]: e.currentTarget.value }),
  });
  const reachable = [fields.name, fields.phone, fields.email].some((v) => v.trim() !== '');

  async function save() {
    setBusy(true);
    const ok = await saveContact({ ...fields, companyId, id: contact?.id });
    setBusy(false);
    if (ok) onDone();
  }

  return (
    <Stack gap="sm">
      <TextInput label="氏名" placeholder="例: 山田 太郎" {...field('name')} />
      <Group grow>
        <TextInput label="部署" placeholder="例: 総務部" {...field('department')} />
        <TextInput label="役職" placeholder="例: 部長" {...field('title')} />
      </Group>
      <TextInput label="電話番号" placeholder="直通・携帯など" {...field('phone')} />
      <TextInput label="メールアドレス" type="email" {...field('email')} />
      <Textarea label="メモ" placeholder="決裁権の有無、つながりやすい時間帯 など" autosize minRows={2} maxRows={8} {...field('note')} />
      <Text size="xs" c="dimmed">
        氏名・電話番号・メールアドレスのいずれかが必要です。活動履歴には部署・役職のみ記録され、氏名や連絡先は残りません。
      </Text>
      <Group justify="flex-end">
        <Button variant="default" onClick={onDone}>
          キャンセル
        </Button>
        <Button disabled={!reachable} loading={busy} onClick={() => void save()}>
          保存
        </Button>
      </Group>
    </Stack>
  );
}
