// The framed history: only the rows in view are in the document.
import { Group, Paper, Text, ThemeIcon } from '@mantine/core';
import { useVirtualizer } from '@tanstack/react-virtual';
import { memo, useCallback, useRef } from 'react';
import { ActivityBody, ActivityIcon, ActivityTitle } from '../../components/activity-timeline';
import type { PreparedActivity } from './activity-filter';

const kEstimatedRow = 76;

export function ActivityList({ rows }: { rows: readonly PreparedActivity[] }) {
  const parent = useRef<HTMLDivElement>(null);
  // A new key function makes the virtualiser lay out every row again (O(rows) on each render);
  // it changes only with the rows.
  const itemKey = useCallback((i: number) => rows[i]!.activity.id, [rows]);
  const virtual = useVirtualizer({
    count: rows.length,
    getScrollElement: () => parent.current,
    estimateSize: () => kEstimatedRow,
    overscan: 6,
    getItemKey: itemKey,
  });
  if (rows.length === 0) {
    return (
      <Paper withBorder p="md">
        <Text c="dimmed">履歴はまだありません。</Text>
      </Paper>
    );
  }
  return (
    <Paper
      withBorder
      ref={parent}
      style={{ height: 'calc(100dvh - 280px)', minHeight: 360, overflowY: 'auto' }}
      data-testid="activity-list"
      // The history has no links of its own: the box itself takes the focus so the keys scroll it.
      tabIndex={0}
      role="region"
      aria-label="活動の一覧"
    >
      <div style={{ height: virtual.getTotalSize(), position: 'relative' }}>
        {virtual.getVirtualItems().map((item) => (
          <div
            key={item.key}
            data-index={item.index}
            ref={virtual.measureElement}
            style={{ position: 'absolute', top: 0, left: 0, width: '100%', transform: `translateY(${item.start}px)` }}
          >
            <ActivityRow row={rows[item.index]!} />
          </div>
        ))}
      </div>
    </Paper>
  );
}

const ActivityRow = memo(function ActivityRow({ row }: { row: PreparedActivity }) {
  return (
    <Group align="flex-start" wrap="nowrap" gap="sm" px="md" py="xs" data-testid="activity-row">
      <ThemeIcon size={24} radius="xl" variant="light">
        <ActivityIcon type={row.activity.type} />
      </ThemeIcon>
      <div style={{ minWidth: 0, flex: 1 }}>
        <ActivityTitle type={row.activity.type} company={row.company} />
        <ActivityBody activity={row.activity} />
      </div>
    </Group>
  );
});
