import { Anchor, Group, Title } from '@mantine/core';
import { Link } from 'react-router';

/** A card's heading with an optional link to the page behind it. */
export function CardTitle({ title, link }: { title: string; link?: { to: string; label: string } }) {
  return (
    <Group justify="space-between" mb="sm">
      <Title order={4}>{title}</Title>
      {link && (
        <Anchor component={Link} to={link.to} size="sm">
          {link.label}
        </Anchor>
      )}
    </Group>
  );
}
