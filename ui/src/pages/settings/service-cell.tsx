import { Text } from '@mantine/core';
import type { Service } from '../../api/types';

export function ServiceCell({ service }: { service: Service }) {
  return (
    <>
      <Text fw={700} size="sm">
        {service.name}
      </Text>
      <Text c="dimmed" size="xs">
        {service.purpose}
      </Text>
    </>
  );
}

export function MaskedKey({ service }: { service: Service }) {
  return service.maskedKey ? (
    <Text ff="monospace" size="sm">
      {service.maskedKey}
    </Text>
  ) : (
    <Text size="sm">—</Text>
  );
}
