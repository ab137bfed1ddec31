import { Table, Text } from '@mantine/core';
import type { ReactNode } from 'react';
import type { Service } from '../../api/types';
import { formatTime } from '../../lib/format-time';

/**
 * One row of the services table. Key rows and sign-in rows differ only in their state cell and
 * their buttons; the name, the masked key and the last check read the same for both.
 */
export function ServiceRow({ service, state, actions }: { service: Service; state: ReactNode; actions: ReactNode }) {
  return (
    <Table.Tr data-service={service.key}>
      <Table.Td miw={150}>
        <Text fw={700} size="sm">
          {service.name}
        </Text>
        <Text c="dimmed" size="xs">
          {service.purpose}
        </Text>
      </Table.Td>
      {/* Room for the longest state badge (未連携, 発行待ち) without cutting it. */}
      <Table.Td miw={120}>{state}</Table.Td>
      <Table.Td>
        {service.maskedKey ? (
          <Text ff="monospace" size="sm">
            {service.maskedKey}
          </Text>
        ) : (
          <Text size="sm">—</Text>
        )}
      </Table.Td>
      <Table.Td>
        <Text size="sm" style={{ whiteSpace: 'nowrap' }}>
          {formatTime(service.lastCheckedAt)}
        </Text>
      </Table.Td>
      <Table.Td>{actions}</Table.Td>
    </Table.Tr>
  );
}
