import { Text } from '@mantine/core';
import { useMemo } from 'react';
import { ExportButton } from '../../components/export-button';
import { PageHeader } from '../../components/page-header';
import { useStore } from '../../store/store-context';

export function ActivitiesPage() {
  const { activities } = useStore();
  const ids = useMemo(() => activities.map((a) => a.id), [activities]);
  return (
    <>
      <PageHeader
        title="活動履歴"
        description="いつ・誰が・何をしたかを、すべて自動で記録しています（削除・改変はできません）"
        actions={<ExportButton kind="activities" ids={ids} />}
      />
      <Text c="dimmed">この画面は準備中です。</Text>
    </>
  );
}
