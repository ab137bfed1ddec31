import { Grid, Group, Progress, SimpleGrid, Stack, Text } from '@mantine/core';
import { IconCoinYen, IconMailCheck, IconPhoneCall, IconSparkles } from '@tabler/icons-react';
import dayjs from 'dayjs';
import { HeldReplies } from '../../components/held-replies';
import { PageHeader } from '../../components/page-header';
import { StatCard } from '../../components/stat-card';
import { greetingLine } from '../../lib/user-name';
import { useStore } from '../../store/store-context';
import { budgetBar, clockOf, dashboardFigures } from './figures';
import { JobsSummaryCard } from './jobs-summary-card';
import { MailCard } from './mail-card';
import { NewLeadsCard } from './new-leads-card';
import { RecentActivityCard } from './recent-activity-card';
import { StatusCard } from './status-card';
import { TeamCard } from './team-card';
import { TodayCallsCard } from './today-calls-card';

export function DashboardPage() {
  const store = useStore();
  const clock = clockOf();
  const figures = dashboardFigures(store, clock);
  const bar = budgetBar(figures.monthCost, store.budget);
  return (
    <>
      <PageHeader
        title="ダッシュボード"
        description={greetingLine(dayjs().format('YYYY年M月D日（ddd）'), store.currentUser)}
      />
      <HeldReplies />
      <SimpleGrid cols={{ base: 2, md: 4 }} mb="md">
        <StatCard
          label="今日の架電予定"
          icon={<IconPhoneCall size={18} />}
          value={`${figures.due.length} 件`}
          sub="期限切れを含む"
        />
        <StatCard
          label="承認待ちの文面"
          icon={<IconMailCheck size={18} />}
          value={`${figures.drafts} 件`}
          sub={`送信予約 ${figures.scheduled.length} 件 / 本日送信 ${figures.sentToday} 件`}
        />
        <StatCard
          label="新着リード（3日）"
          icon={<IconSparkles size={18} />}
          value={`${figures.newCompanies.length} 社`}
          sub={`収集中のジョブ ${figures.runningJobs} 件`}
        />
        <StatCard
          label="今月のAPI料金（目安）"
          icon={<IconCoinYen size={18} />}
          value={`約 ${Math.round(figures.monthCost)} 円`}
          sub={
            <div data-testid="budget-bar" data-alert={bar.alert}>
              <Progress value={bar.percent} color={bar.alert ? 'orange' : 'indigo'} size="sm" aria-label="今月の予算の使用率" />
              <Group gap={4} mt={4}>
                <Text size="xs" c="dimmed">
                  予算 {store.budget.monthlyJpy.toLocaleString('ja-JP')} 円 ・
                </Text>
                <Text size="xs" c={bar.remaining === 0 ? 'red' : 'dimmed'} data-testid="budget-remaining">
                  残り約 {bar.remaining} 円
                </Text>
              </Group>
            </div>
          }
        />
      </SimpleGrid>
      <Grid>
        <Grid.Col span={{ base: 12, md: 7 }}>
          <Stack>
            <TodayCallsCard due={figures.due} now={clock.now} />
            <StatusCard callsLast7={figures.callsLast7} appointmentsLast7={figures.appointmentsLast7} />
            <TeamCard />
          </Stack>
        </Grid.Col>
        <Grid.Col span={{ base: 12, md: 5 }}>
          <Stack>
            <JobsSummaryCard />
            <MailCard figures={figures} />
            <NewLeadsCard companies={figures.newCompanies} />
            <RecentActivityCard />
          </Stack>
        </Grid.Col>
      </Grid>
    </>
  );
}
