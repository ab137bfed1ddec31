import { ActionIcon, Badge, Card, Group, ScrollArea, Switch, Table, Text, Title, Tooltip } from '@mantine/core';
import { IconCalendarEvent, IconTrash } from '@tabler/icons-react';
import type { Schedule } from '../../api/types';
import { formatTime } from '../../lib/format-time';
import { useStore } from '../../store/store-context';
import { conditionLabel, timingLabel } from './schedule-labels';

const kShort = 'M/D HH:mm';

export function SchedulesCard() {
  const { schedules } = useStore();
  return (
    <Card withBorder>
      <Group gap="xs" mb="sm">
        <IconCalendarEvent size={18} />
        <Title order={4}>定期実行</Title>
      </Group>
      {schedules.length === 0 ? (
        <Text size="sm" c="dimmed">
          まだありません。左の条件を入力して「定期実行に登録」を押すと、毎日・毎週決まった時刻に自動で収集します。
        </Text>
      ) : (
        <ScrollArea.Autosize mah={520}>
          <Table verticalSpacing="xs">
            <Table.Thead>
              <Table.Tr style={{ whiteSpace: 'nowrap' }}>
                <Table.Th>タイミング</Table.Th>
                <Table.Th>内容</Table.Th>
                <Table.Th>次回 / 前回</Table.Th>
                <Table.Th />
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {schedules.map((s) => (
                <ScheduleRow key={s.id} schedule={s} />
              ))}
            </Table.Tbody>
          </Table>
        </ScrollArea.Autosize>
      )}
    </Card>
  );
}

function ScheduleRow({ schedule: s }: { schedule: Schedule }) {
  const { saveSchedule, deleteSchedule } = useStore();
  const failed = s.lastResult.startsWith('実行できません');
  return (
    <Table.Tr data-testid="schedule-row">
      <Table.Td>
        <Text size="sm" fw={700} style={{ whiteSpace: 'nowrap' }}>
          {timingLabel(s)}
        </Text>
        <Text size="xs" c="dimmed">
          {s.name}
        </Text>
      </Table.Td>
      <Table.Td>
        <Badge variant="outline" size="sm" style={{ textTransform: 'none', maxWidth: '100%' }}>
          {s.source}
        </Badge>
        <Text size="xs">{conditionLabel(s.source, s.params)}</Text>
      </Table.Td>
      <Table.Td>
        <Text size="xs">次回 {s.enabled ? formatTime(s.nextRunAt, kShort) : '停止中'}</Text>
        {s.lastRunAt !== '' && (
          <Text size="xs" c={failed ? 'red' : 'dimmed'}>
            前回 {formatTime(s.lastRunAt, kShort)}
            {s.lastResult !== '' && `：${s.lastResult}`}
          </Text>
        )}
      </Table.Td>
      <Table.Td>
        <Group gap={6} wrap="nowrap">
          <Switch
            size="xs"
            aria-label={`${s.name}を有効にする`}
            checked={s.enabled}
            onChange={(e) => void saveSchedule({ ...s, enabled: e.currentTarget.checked })}
          />
          <Tooltip label="削除">
            <ActionIcon variant="subtle" color="red" aria-label="削除" onClick={() => void deleteSchedule(s.id)}>
              <IconTrash size={16} />
            </ActionIcon>
          </Tooltip>
        </Group>
      </Table.Td>
    </Table.Tr>
  );
}
