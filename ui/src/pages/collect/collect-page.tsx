import { PlaceholderPage } from '../../components/placeholder-page';

export function CollectPage() {
  return <PlaceholderPage title="リード収集" />;
}
