import { PlaceholderPage } from '../../components/placeholder-page';

export function ProfilesPage() {
  return <PlaceholderPage title="自社サービス（提案内容）" />;
}
