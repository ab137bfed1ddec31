import { Card, Group, Text } from '@mantine/core';
import type { ReactNode } from 'react';

interface Props {
  label: string;
  value: ReactNode;
  icon?: ReactNode;
  /** A dimmed line under the value: text, or a small progress bar. */
  sub?: ReactNode;
}

export function StatCard({ label, value, icon, sub }: Props) {
  return (
    <Card withBorder padding="md">
      <Group justify="space-between" align="flex-start" wrap="nowrap">
        <Text size="xs" c="dimmed" tt="uppercase" fw={600}>
          {label}
        </Text>
        {icon}
      </Group>
      <Text fz={26} fw={700} mt={4}>
        {value}
      </Text>
      {sub !== undefined &&
        (typeof sub === 'string' ? (
          <Text size="xs" c="dimmed" mt={4}>
            {sub}
          </Text>
        ) : (
          <div style={{ marginTop: 6 }}>{sub}</div>
        ))}
    </Card>
  );
}
