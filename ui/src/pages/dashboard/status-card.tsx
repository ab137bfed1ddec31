import { Box, Card, Group, Progress, Text } from '@mantine/core';
import { StatusBadge } from '../../components/status-badge';
import { kCompanyStatuses } from '../../lib/words';
import { useStore } from '../../store/store-context';
import { CardTitle } from './card-title';

export function StatusCard({ callsLast7, appointmentsLast7 }: { callsLast7: number; appointmentsLast7: number }) {
  const { companies } = useStore();
  const counts = new Map<string, number>();
  for (const c of companies) counts.set(c.status, (counts.get(c.status) ?? 0) + 1);
  return (
    <Card withBorder>
      <CardTitle title="ステータス別の企業数" />
      {kCompanyStatuses.map((status) => {
        const count = counts.get(status) ?? 0;
        return (
          <Group key={status} gap="sm" mb={6} wrap="nowrap">
            <Box w={100}>
              <StatusBadge status={status} />
            </Box>
            <Progress value={companies.length ? (count / companies.length) * 100 : 0} style={{ flex: 1 }} aria-label={`${status}の割合`} />
            <Text size="sm" w={40} ta="right">
              {count}
            </Text>
          </Group>
        );
      })}
      <Text size="sm" c="dimmed" mt="xs">
        直近7日の架電 {callsLast7} 件 ／ アポ獲得 {appointmentsLast7} 件
      </Text>
    </Card>
  );
}
