import { Badge, Button, Card, Group, List, SimpleGrid, Text } from '@mantine/core';
import { useState } from 'react';
import type { Profile } from '../../api/types';
import { PageHeader } from '../../components/page-header';
import { useStore } from '../../store/store-context';
import { kEmptyProfile, ProfileEditor } from './profile-editor';

function ProfileCard({ profile, onEdit }: { profile: Profile; onEdit: () => void }) {
  return (
    <Card withBorder data-testid="profile-card">
      <Group justify="space-between" wrap="nowrap" align="flex-start">
        <Text fw={700}>{profile.name}</Text>
        <Badge variant="light" color={profile.active ? 'teal' : 'gray'}>
          {profile.active ? '使用中' : '停止'}
        </Badge>
      </Group>
      <Text c="dimmed" size="sm" mb="xs">
        {profile.serviceName}
      </Text>
      <Text size="sm">
        <b>想定顧客:</b> {profile.target}
      </Text>
      <Text size="sm" fw={700} mt="xs">
        強み
      </Text>
      <List size="sm" mb="xs">
        {profile.strengths.map((s, i) => (
          <List.Item key={i}>{s}</List.Item>
        ))}
      </List>
      <Text size="sm">
        <b>CTA:</b> {profile.cta}
      </Text>
      <Text size="sm">
        <b>トーン:</b> {profile.tone}
      </Text>
      <Group justify="flex-end" mt="sm" style={{ marginTop: 'auto' }}>
        <Button size="xs" variant="default" onClick={onEdit}>
          編集
        </Button>
      </Group>
    </Card>
  );
}

export function ProfilesPage() {
  const { profiles } = useStore();
  const [editing, setEditing] = useState<Profile | null>(null);
  // A fresh key per opening, so the editor starts from the chosen profile each time.
  const [opening, setOpening] = useState(0);
  const open = (profile: Profile) => {
    setOpening((n) => n + 1);
    setEditing(profile);
  };

  return (
    <>
      <PageHeader
        title="自社サービス（提案内容）"
        description="ここに登録した内容をもとに、AI が相手企業に合わせた文面を作ります。商材ごとに登録して使い分けられます。"
        actions={<Button onClick={() => open(kEmptyProfile)}>新しく登録</Button>}
      />
      {profiles.length === 0 && <Text c="dimmed">まだ登録されていません。「新しく登録」から自社のサービスを登録してください。</Text>}
      <SimpleGrid cols={{ base: 1, sm: 2, lg: 3 }}>
        {profiles.map((p) => (
          <ProfileCard key={p.id} profile={p} onEdit={() => open(p)} />
        ))}
      </SimpleGrid>
      {editing && <ProfileEditor key={opening} profile={editing} onClose={() => setEditing(null)} />}
    </>
  );
}
