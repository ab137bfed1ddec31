import { PlaceholderPage } from '../../components/placeholder-page';

export function MailPage() {
  return <PlaceholderPage title="メール配信" />;
}
