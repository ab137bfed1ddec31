import { Group, Select, TextInput } from '@mantine/core';
import { IconSearch } from '@tabler/icons-react';
import { useDeferredValue, useMemo, useState } from 'react';
import { ExportButton } from '../../components/export-button';
import { PageHeader } from '../../components/page-header';
import { kActivityTypes } from '../../lib/words';
import { useStore } from '../../store/store-context';
import { incrementalActivityFilter, prepareActivities } from './activity-filter';
import { ActivityList } from './activity-list';

export function ActivitiesPage() {
  const { activities, companies, users } = useStore();
  const [text, setText] = useState('');
  const [type, setType] = useState<string | null>(null);
  const [user, setUser] = useState<string | null>(null);
  // Typing stays responsive on a long history: the list follows the text a moment later.
  const deferredText = useDeferredValue(text);
  const prepared = useMemo(() => prepareActivities(activities, companies), [activities, companies]);
  const [filter] = useState(incrementalActivityFilter);
  const shown = useMemo(() => filter(prepared, { text: deferredText, type, user }), [filter, prepared, deferredText, type, user]);
  const ids = useMemo(() => shown.map((r) => r.activity.id), [shown]);
  const userNames = useMemo(() => [...new Set(['システム', ...users.map((u) => u.name)])], [users]);

  return (
    <>
      <PageHeader
        title="活動履歴"
        description="いつ・誰が・何をしたかを、すべて自動で記録しています（削除・改変はできません）"
        actions={<ExportButton kind="activities" ids={ids} />}
      />
      <Group mb="md" gap="sm">
        <TextInput
          placeholder="企業名・内容で検索"
          aria-label="企業名・内容で検索"
          leftSection={<IconSearch size={16} />}
          w={240}
          value={text}
          onChange={(e) => setText(e.currentTarget.value)}
        />
        <Select placeholder="種類" aria-label="種類" data={[...kActivityTypes]} value={type} onChange={setType} clearable w={180} />
        <Select placeholder="担当者" aria-label="担当者" data={userNames} value={user} onChange={setUser} clearable w={180} />
      </Group>
      <ActivityList rows={shown} />
    </>
  );
}
