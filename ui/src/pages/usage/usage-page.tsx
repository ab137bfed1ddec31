import { PlaceholderPage } from '../../components/placeholder-page';

export function UsagePage() {
  return <PlaceholderPage title="API利用料金" />;
}
