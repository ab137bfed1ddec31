import { PlaceholderPage } from '../../components/placeholder-page';

export function FormsPage() {
  return <PlaceholderPage title="フォーム送信" />;
}
