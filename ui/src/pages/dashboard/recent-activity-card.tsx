import { Card, Text } from '@mantine/core';
import { ActivityTimeline } from '../../components/activity-timeline';
import { useStore } from '../../store/store-context';
import { CardTitle } from './card-title';

export function RecentActivityCard() {
  const { activities } = useStore();
  return (
    <Card withBorder>
      <CardTitle title="最近の活動" link={{ to: '/activities', label: 'すべて見る' }} />
      {activities.length === 0 ? (
        <Text size="sm" c="dimmed">
          まだ活動はありません。架電の記録、メールの承認、収集などを行うと、ここに新しい順に表示されます。
        </Text>
      ) : (
        <ActivityTimeline activities={activities.slice(0, 5)} showCompany />
      )}
    </Card>
  );
}
