import { Alert, Anchor } from '@mantine/core';
import { IconMailOff } from '@tabler/icons-react';
import { Link } from 'react-router';
import { itemLine, mailItem } from '../lib/setup-gaps';
import { useStore } from '../store/store-context';

/** Said in red wherever mail is approved while the sending account is not connected. */
export function MailUnsentNotice() {
  const { services, options } = useStore();
  const item = mailItem({ services, sendVia: options.sendVia });
  if (item.ok) return null;
  return (
    <Alert color="red" variant="light" icon={<IconMailOff />} mb="sm" role="alert">
      {itemLine(item)}
      {/* The alert's own colour: the theme's link colour is too faint on its red in the dark look. */}
      <Anchor component={Link} to="/settings?tab=services" size="sm" ml="xs" fw={700} c="inherit" underline="always">
        設定を開く
      </Anchor>
    </Alert>
  );
}
