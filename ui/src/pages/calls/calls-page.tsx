import { PlaceholderPage } from '../../components/placeholder-page';

export function CallsPage() {
  return <PlaceholderPage title="架電リスト" />;
}
