import { ActionIcon, Anchor, Button, Card, Group, Modal, Stack, Text, Title, Tooltip } from '@mantine/core';
import { IconPencil, IconPlus, IconTrash } from '@tabler/icons-react';
import { useState } from 'react';
import type { Company, Contact } from '../../api/types';
import { useStore } from '../../store/store-context';
import { ContactDialog } from './contact-dialog';

/** The people at the company the user has spoken to, with add, edit and delete. */
export function ContactsCard({ company }: { company: Company }) {
  const [editing, setEditing] = useState<Contact | null | undefined>(undefined);
  const [deleting, setDeleting] = useState<Contact | null>(null);
  return (
    <Card withBorder>
      <Group justify="space-between" mb="xs">
        <Title order={5}>先方の担当者</Title>
        <Button size="xs" variant="light" leftSection={<IconPlus size={14} />} onClick={() => setEditing(null)}>
          追加
        </Button>
      </Group>
      {company.contacts.length === 0 ? (
        <Text size="sm" c="dimmed">
          担当者はまだ登録されていません。架電で話せた相手などを登録できます。
        </Text>
      ) : (
        <Stack gap="sm">
          {company.contacts.map((c) => (
            <ContactEntry key={c.id} contact={c} onEdit={() => setEditing(c)} onDelete={() => setDeleting(c)} />
          ))}
        </Stack>
      )}
      <ContactDialog companyId={company.id} contact={editing} onClose={() => setEditing(undefined)} />
      <DeleteDialog contact={deleting} onClose={() => setDeleting(null)} />
    </Card>
  );
}

function ContactEntry({ contact: c, onEdit, onDelete }: { contact: Contact; onEdit(): void; onDelete(): void }) {
  const role = [c.department, c.title].filter(Boolean).join(' ');
  return (
    <Group justify="space-between" align="flex-start" wrap="nowrap">
      <div style={{ minWidth: 0, overflowWrap: 'anywhere' }}>
        <Text size="sm">
          <b>{c.name || '（氏名未登録）'}</b>
          {role && (
            <Text span c="dimmed" size="sm" ml={6}>
              {role}
            </Text>
          )}
        </Text>
        {c.phone && (
          <Anchor href={`tel:${c.phone}`} size="sm" display="block">
            {c.phone}
          </Anchor>
        )}
        {c.email && (
          <Text size="sm">
            <Anchor href={`mailto:${c.email}`} size="sm">
              {c.email}
            </Anchor>
            <Text span size="xs" c="dimmed" ml={6}>
              手入力
            </Text>
          </Text>
        )}
        {c.note && (
          <Text size="xs" c="dimmed" style={{ whiteSpace: 'pre-wrap' }}>
            {c.note}
          </Text>
        )}
      </div>
      <Group gap={2} wrap="nowrap">
        <Tooltip label="編集">
          <ActionIcon variant="subtle" color="gray" aria-label="編集" onClick={onEdit}>
            <IconPencil size={16} />
          </ActionIcon>
        </Tooltip>
        <Tooltip label="削除">
          <ActionIcon variant="subtle" color="red" aria-label="削除" onClick={onDelete}>
            <IconTrash size={16} />
          </ActionIcon>
        </Tooltip>
      </Group>
    </Group>
  );
}

function DeleteDialog({ contact, onClose }: { contact: Contact | null; onClose(): void }) {
  const { deleteContact } = useStore();
  const [busy, setBusy] = useState(false);
  async function remove() {
    if (!contact) return;
    setBusy(true);
    const ok = await deleteContact(contact.id);
    setBusy(false);
    if (ok) onClose();
  }
  return (
    <Modal opened={contact !== null} onClose={onClose} title="担当者の削除">
      <Text size="sm" style={{ overflowWrap: 'anywhere' }}>
        「{contact?.name || contact?.phone || contact?.email}」を削除します。元に戻せません。
      </Text>
      <Group justify="flex-end" mt="md">
        <Button variant="default" onClick={onClose}>
          キャンセル
        </Button>
        <Button color="red" loading={busy} onClick={() => void remove()}>
          削除する
        </Button>
      </Group>
    </Modal>
  );
}
