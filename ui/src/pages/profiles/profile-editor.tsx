import { Button, Group, Modal, Stack, Switch, TextInput, Textarea } from '@mantine/core';
import { useState } from 'react';
import type { Profile } from '../../api/types';
import { useStore } from '../../store/store-context';
import { strengthsOf } from './strengths';

export const kEmptyProfile: Profile = {
  id: '', name: '', serviceName: '', target: '', strengths: [], cta: '', tone: '', signature: '', active: true,
};

/** Edits one proposal profile; mounted afresh for each profile opened. */
export function ProfileEditor({ profile, onClose }: { profile: Profile; onClose: () => void }) {
  const { saveProfile } = useStore();
  const [form, setForm] = useState({ ...profile, strengthsText: profile.strengths.join('\n') });
  const [busy, setBusy] = useState(false);
  const set = (name: keyof typeof form) => (e: { currentTarget: { value: string } }) => {
    const value = e.currentTarget.value;
    setForm((f) => ({ ...f, [name]: value }));
  };

  async function save() {
    setBusy(true);
    const { strengthsText, ...fields } = form;
    const done = await saveProfile({
      ...fields,
      name: fields.name.trim(),
      serviceName: fields.serviceName.trim(),
      strengths: strengthsOf(strengthsText),
    });
    setBusy(false);
    if (done) onClose();
  }

  return (
    <Modal opened onClose={onClose} size="lg" title={profile.id ? '提案内容を編集' : '提案内容を登録'}>
      <Stack gap="sm">
        <TextInput label="管理用の名前" value={form.name} onChange={set('name')} placeholder="例: Web制作（中小製造業向け）" />
        <TextInput label="サービス名" value={form.serviceName} onChange={set('serviceName')} />
        <TextInput label="想定顧客" value={form.target} onChange={set('target')} />
        <Textarea
          label="強み（1行に1つ）"
          description="AI は相手の課題に合う強みだけを選んで使います。実績や数値は、ここに書いたもの以外は書きません。"
          minRows={3}
          autosize
          maxRows={12}
          value={form.strengthsText}
          onChange={set('strengthsText')}
        />
        <TextInput label="次のアクション（CTA）" value={form.cta} onChange={set('cta')} />
        <TextInput label="文体・トーン" value={form.tone} onChange={set('tone')} />
        <Textarea label="署名" minRows={3} autosize maxRows={8} value={form.signature} onChange={set('signature')} />
        <Switch label="使用中" checked={form.active} onChange={(e) => {
            const active = e.currentTarget.checked;
            setForm((f) => ({ ...f, active }));
          }} />
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            キャンセル
          </Button>
          <Button loading={busy} disabled={!form.name.trim() || !form.serviceName.trim()} onClick={() => void save()}>
            保存
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
