import { Button, Group, Paper, Text } from '@mantine/core';
import type { Job } from '../../api/types';

/** Says that the list shows one collection job's companies, with the way back to all. */
export function JobResultsNote({ job, count, onClear }: { job: Job; count: number; onClear: () => void }) {
  return (
    <Paper withBorder p="xs" mb="sm">
      <Group justify="space-between" gap="xs">
        <Text size="sm">
          収集ジョブ「{job.condition}」の結果 {count} 社（取得 {job.found} 社・統合 {job.merged} 社）
        </Text>
        <Button size="compact-sm" variant="default" onClick={onClear}>
          すべての企業を表示
        </Button>
      </Group>
    </Paper>
  );
}
