import { PlaceholderPage } from '../../components/placeholder-page';

export function ActivitiesPage() {
  return <PlaceholderPage title="活動履歴" />;
}
