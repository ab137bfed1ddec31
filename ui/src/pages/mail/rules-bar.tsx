import { Badge, Group, Paper, Text } from '@mantine/core';
import { IconClock } from '@tabler/icons-react';
import type { Message, Rules } from '../../api/types';
import { todayText } from '../../lib/format-time';

/** Seconds as minutes, fractions kept (90 → 1.5). */
export function minutesOf(seconds: number): string {
  return String(Math.round((seconds / 60) * 100) / 100);
}

export function RulesBar({ rules, messages }: { rules: Rules; messages: readonly Message[] }) {
  const today = todayText();
  const sentToday = messages.filter((m) => m.channel === 'email' && m.sentAt.slice(0, 10) === today).length;
  return (
    <Paper withBorder p="sm" mb="md">
      <Group gap="lg" wrap="wrap">
        <Group gap={6}>
          <IconClock size={16} />
          <Text size="sm">
            {rules.weekdaysOnly ? '平日' : '毎日'} {rules.startHour}:00〜{rules.endHour}:00
            {rules.skipHolidays && '（祝日・年末年始を除く）'}
          </Text>
        </Group>
        <Text size="sm">
          上限 {rules.perHour}通/時・{rules.perDay}通/日
        </Text>
        <Text size="sm">
          送信間隔 {minutesOf(rules.minIntervalSec)}〜{minutesOf(rules.maxIntervalSec)}分（ランダム）
        </Text>
        <Text size="sm">
          本日の送信 {sentToday} / {rules.perDay}
        </Text>
        {rules.approvalRequired && (
          <Badge variant="light" color="indigo">
            承認必須
          </Badge>
        )}
      </Group>
    </Paper>
  );
}
