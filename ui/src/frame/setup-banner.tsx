import { Anchor, Group, Paper, Text } from '@mantine/core';
import { IconAlertTriangle } from '@tabler/icons-react';
import { Link } from 'react-router';
import { factsOf, itemLine, requiredGaps } from '../lib/setup-gaps';
import { useStore } from '../store/store-context';

/**
 * One line naming the first required part that does not work and what that stops, linked to its
 * wizard step; gone once everything required works and the wizard was finished.
 */
export function SetupBanner() {
  const store = useStore();
  const gaps = requiredGaps(factsOf(store));
  if (store.setupDone && gaps.length === 0) return null;
  const first = gaps[0];
  return (
    <Paper
      role="status"
      withBorder
      px="sm"
      py={6}
      mb="md"
      bg="var(--mantine-color-yellow-light)"
      style={{ borderColor: 'var(--mantine-color-yellow-outline)' }}
    >
      <Group gap="xs" wrap="nowrap">
        <IconAlertTriangle size={18} color="var(--mantine-color-yellow-filled)" aria-hidden style={{ flexShrink: 0 }} />
        <Text size="sm" style={{ flex: 1, minWidth: 0 }} truncate="end" title={first ? itemLine(first) : undefined}>
          {first ? itemLine(first) : '初期設定が完了していません'}
          {gaps.length > 1 && `（ほか ${gaps.length - 1} 件）`}
        </Text>
        <Anchor
          component={Link}
          to={first ? `/setup?step=${first.step}` : '/setup'}
          size="sm"
          fw={700}
          c="inherit"
          underline="always"
          style={{ whiteSpace: 'nowrap' }}
        >
          初期設定を開く
        </Anchor>
      </Group>
    </Paper>
  );
}
