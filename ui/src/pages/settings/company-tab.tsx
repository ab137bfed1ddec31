import { Button, Card, Group, Stack, TextInput } from '@mantine/core';
import { useState } from 'react';
import { emailError } from '../../lib/input-checks';
import { useStore } from '../../store/store-context';

/** The sender shown in every e-mail footer, and the acting user's name. */
export function CompanyTab() {
  const { tenant, currentUser, saveCompanyInfo } = useStore();
  // Filled once: later reloads do not overwrite what the user is typing.
  const [form, setForm] = useState({ ...tenant, userName: currentUser });
  const [busy, setBusy] = useState(false);
  const set = (name: keyof typeof form) => (e: { currentTarget: { value: string } }) => {
    const value = e.currentTarget.value;
    setForm((f) => ({ ...f, [name]: value }));
  };
  const mailError = emailError(form.email);

  async function save() {
    setBusy(true);
    await saveCompanyInfo({
      name: form.name.trim(),
      address: form.address.trim(),
      phone: form.phone.trim(),
      email: form.email.trim(),
      userName: form.userName.trim(),
    });
    setBusy(false);
  }

  return (
    <Card withBorder maw={720}>
      <Stack>
        <TextInput label="会社名" value={form.name} onChange={set('name')} placeholder="株式会社サンプル" />
        <TextInput
          label="あなたのお名前（活動履歴・架電記録の担当者に表示）"
          value={form.userName}
          onChange={set('userName')}
          maxLength={100}
        />
        <TextInput label="住所（送信者表示に使用）" value={form.address} onChange={set('address')} />
        <TextInput label="電話番号" value={form.phone} onChange={set('phone')} placeholder="03-0000-0000" />
        <TextInput label="問い合わせ用メール" value={form.email} onChange={set('email')} placeholder="info@example.jp" error={mailError} />
        <Group justify="flex-end">
          <Button loading={busy} disabled={!form.name.trim() || mailError !== undefined} onClick={() => void save()}>
            保存
          </Button>
        </Group>
      </Stack>
    </Card>
  );
}
