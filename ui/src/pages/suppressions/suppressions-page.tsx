import { PlaceholderPage } from '../../components/placeholder-page';

export function SuppressionsPage() {
  return <PlaceholderPage title="配信停止・お断りリスト" />;
}
