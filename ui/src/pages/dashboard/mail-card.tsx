import { Anchor, Card, Group, Progress, SimpleGrid, Text } from '@mantine/core';
import { IconMessageReply } from '@tabler/icons-react';
import { Link } from 'react-router';
import { useMemo } from 'react';
import { formatTime } from '../../lib/format-time';
import { plannedSendTimes } from '../../lib/send-forecast';
import { useStore } from '../../store/store-context';
import { CardTitle } from './card-title';
import type { DashboardFigures } from './figures';

function Figure({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div>
      <Text size="xs" c="dimmed">
        {label}
      </Text>
      {children}
    </div>
  );
}

export function MailCard({ figures }: { figures: DashboardFigures }) {
  const { rules, replyStats, options, messages } = useStore();
  const inboxError = options.sendVia === 'smtp' ? options.bounce.error : undefined;
  // The first slot the send pass will really use, not the earliest approved time.
  const next = useMemo(() => {
    const planned = [...plannedSendTimes(messages, rules).values()].sort();
    return planned[0] ?? figures.scheduled[0]?.scheduledAt;
  }, [messages, rules, figures.scheduled]);
  return (
    <Card withBorder>
      <CardTitle title="メール配信" link={{ to: '/mail', label: 'メールへ' }} />
      <SimpleGrid cols={2} spacing="md">
        <Figure label="送信予約">
          <Text fw={700}>{figures.scheduled.length} 件</Text>
          <Text size="xs" c="dimmed">
            {next ? `次回 ${formatTime(next, 'M/D HH:mm')} 以降` : '予約はありません'}
          </Text>
        </Figure>
        <Figure label="本日の送信">
          <Text fw={700}>
            {figures.sentToday} / {rules.perDay} 件
          </Text>
          <Progress size="xs" mt={4} value={Math.min(100, (figures.sentToday / Math.max(1, rules.perDay)) * 100)} aria-label="1日の上限に対する本日の送信数" />
        </Figure>
        <Figure label="直近7日の送信済み">
          <Text fw={700}>{figures.sentLast7} 件</Text>
        </Figure>
        <Figure label="送信失敗">
          <Text fw={700} c={figures.failed > 0 ? 'red' : undefined}>
            {figures.failed} 件
          </Text>
          {figures.failed > 0 && (
            <Text size="xs" c="dimmed">
              メール画面で内容を確認してください
            </Text>
          )}
        </Figure>
      </SimpleGrid>
      <Group justify="space-between" mt="sm" wrap="nowrap">
        <Group gap={6} wrap="nowrap">
          <IconMessageReply size={16} />
          <Text size="sm">新しい返信（直近{replyStats.days}日）</Text>
        </Group>
        <Anchor component={Link} to="/activities" fw={700} c={replyStats.count > 0 ? 'teal' : undefined} aria-label={`新しい返信 ${replyStats.count} 件を活動履歴で見る`}>
          {replyStats.count} 件
        </Anchor>
      </Group>
      {inboxError ? (
        <Text size="xs" c="red" mt="sm">
          受信箱を確認できませんでした（返送・配信停止の返信は次回の確認で続きから読み取ります）: {inboxError}{' '}
          <Anchor component={Link} to="/settings" size="xs">
            設定を見る
          </Anchor>
        </Text>
      ) : null}
      <Text size="xs" c="dimmed" mt="sm">
        配信時間帯 {rules.weekdaysOnly ? '平日 ' : ''}
        {rules.startHour}〜{rules.endHour}時{rules.skipHolidays ? '（祝日・年末年始を除く）' : ''} ・ 1時間 {rules.perHour} 件まで
      </Text>
    </Card>
  );
}
