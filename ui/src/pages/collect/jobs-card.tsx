import { Badge, Button, Card, Group, Paper, Progress, Stack, Text, Title } from '@mantine/core';
import { IconArrowRight } from '@tabler/icons-react';
import { useMemo, useState } from 'react';
import { Link } from 'react-router';
import type { Job } from '../../api/types';
import { formatTime } from '../../lib/format-time';
import { useStore } from '../../store/store-context';
import { kJobStatusColors } from './collect-words';
import { oneDecimal } from './estimate';

export function jobProgress(job: Pick<Job, 'processed' | 'total'>): number {
  return (job.processed / Math.max(1, job.total)) * 100;
}

export function JobsCard() {
  const { jobs } = useStore();
  return (
    <Card withBorder>
      <Title order={4} mb="sm">
        収集ジョブ
      </Title>
      {jobs.length === 0 ? (
        <Text size="sm" c="dimmed">
          まだジョブはありません。
        </Text>
      ) : (
        <Stack gap="sm">
          {jobs.map((j) => (
            <JobEntry key={j.id} job={j} />
          ))}
        </Stack>
      )}
    </Card>
  );
}

function JobEntry({ job }: { job: Job }) {
  const { stopJob, companies } = useStore();
  const [stopping, setStopping] = useState(false);
  const active = job.status === '実行中' || job.status === '待機中';
  // Companies deleted since the job ran are not counted.
  const results = useMemo(() => {
    const ids = new Set(job.companyIds);
    return companies.filter((c) => ids.has(c.id)).length;
  }, [job.companyIds, companies]);
  async function stop() {
    setStopping(true);
    await stopJob(job.id);
    setStopping(false);
  }
  return (
    <Paper withBorder p="sm" data-testid="job-entry">
      <Group justify="space-between" align="flex-start" wrap="nowrap">
        <div style={{ minWidth: 0 }}>
          <Group gap="xs">
            <Badge variant="outline" size="sm">
              {job.source}
            </Badge>
            <Text size="sm" fw={700}>
              {job.condition}
            </Text>
          </Group>
          <Text size="xs" c="dimmed" mt={2}>
            {formatTime(job.startedAt)} 開始 ・ {job.user}
            {job.finishedAt !== '' && ` ・ ${formatTime(job.finishedAt, 'HH:mm')} 終了`}
          </Text>
        </div>
        <Group gap="xs" wrap="nowrap" style={{ flexShrink: 0 }}>
          <Badge color={kJobStatusColors[job.status] ?? 'gray'} style={{ flexShrink: 0 }} data-testid="job-status">
            {job.status}
          </Badge>
          {active && (
            <Button size="compact-xs" color="red" loading={stopping} onClick={() => void stop()}>
              停止
            </Button>
          )}
        </Group>
      </Group>
      <Progress
        mt="xs"
        value={jobProgress(job)}
        animated={job.status === '実行中'}
        striped={job.status === '実行中'}
        color={job.status === '失敗' ? 'red' : undefined}
        aria-label="進み具合"
      />
      <Group justify="space-between" mt={4}>
        <Text size="xs" data-testid="job-counts">
          {job.processed}/{job.total} 件処理 ・ 取得 {job.found} 社{job.merged > 0 && ` ・ 統合 ${job.merged} 社`}
        </Text>
        <Text size="xs" c="dimmed">
          API料金 約{oneDecimal(job.costJpy)}円
        </Text>
      </Group>
      {job.merged > 0 && (
        <Text size="xs" c="dimmed" mt={2}>
          統合: 登録済みの企業と同じ会社だったため、新しく追加せず既存の企業に情報をまとめた数です。
        </Text>
      )}
      {job.error !== '' && (
        <Text size="xs" c="red" mt={4}>
          {job.error}
        </Text>
      )}
      {!active && results > 0 && (
        <Button
          component={Link}
          to={`/companies?job=${encodeURIComponent(job.id)}`}
          size="compact-sm"
          variant="light"
          mt="xs"
          rightSection={<IconArrowRight size={14} />}
        >
          結果を見る（{results}社）
        </Button>
      )}
    </Paper>
  );
}
