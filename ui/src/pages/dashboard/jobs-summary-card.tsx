import { Badge, Card, Group, Progress, Stack, Text } from '@mantine/core';
import { IconRadar } from '@tabler/icons-react';
import { useStore } from '../../store/store-context';
import { CardTitle } from './card-title';

const statusColor = (status: string) => (status === '実行中' ? 'blue' : status === '完了' ? 'teal' : 'red');

export function JobsSummaryCard() {
  const { jobs } = useStore();
  return (
    <Card withBorder>
      <CardTitle title="収集ジョブ" link={{ to: '/collect', label: 'リード収集へ' }} />
      <Stack gap="sm">
        {jobs.length === 0 && (
          <Text size="sm" c="dimmed">
            収集ジョブはまだありません。「リード収集」で業種と地域を指定して始めると、進み具合がここに表示されます。
          </Text>
        )}
        {jobs.slice(0, 3).map((j) => (
          <div key={j.id}>
            <Group justify="space-between" wrap="nowrap" gap="xs">
              <Group gap={6} wrap="nowrap" style={{ minWidth: 0 }}>
                <IconRadar size={16} />
                <Text size="sm" truncate>
                  {j.condition}
                </Text>
              </Group>
              <Badge size="sm" color={statusColor(j.status)} style={{ flexShrink: 0 }}>
                {j.status}
              </Badge>
            </Group>
            <Progress
              aria-label={`${j.condition} の進み具合`}
              size="xs"
              mt={4}
              value={(j.processed / Math.max(1, j.total)) * 100}
              animated={j.status === '実行中'}
              striped={j.status === '実行中'}
            />
            <Text size="xs" c="dimmed" mt={2}>
              {j.processed}/{j.total} 件処理 ・ 取得 {j.found} 社{j.merged > 0 && ` ・ 統合 ${j.merged} 社`} ・ 約
              {j.costJpy.toFixed(1)}円
            </Text>
          </div>
        ))}
      </Stack>
    </Card>
  );
}
