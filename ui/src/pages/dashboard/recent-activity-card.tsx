import { Card } from '@mantine/core';
import { ActivityTimeline } from '../../components/activity-timeline';
import { useStore } from '../../store/store-context';
import { CardTitle } from './card-title';

export function RecentActivityCard() {
  const { activities } = useStore();
  return (
    <Card withBorder>
      <CardTitle title="最近の活動" link={{ to: '/activities', label: 'すべて見る' }} />
      <ActivityTimeline activities={activities.slice(0, 5)} showCompany />
    </Card>
  );
}
