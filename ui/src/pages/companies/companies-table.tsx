import { Anchor, Checkbox, Table, Text } from '@mantine/core';
import { useVirtualizer } from '@tanstack/react-virtual';
import { memo, useMemo, useRef } from 'react';
import { Link } from 'react-router';
import type { Company } from '../../api/types';
import { StatusBadge } from '../../components/status-badge';
import { WarningBadges } from '../../components/warning-badges';
import { formatTime } from '../../lib/format-time';

const kRowHeight = 60;
const kColumns = [
  { label: '企業名', width: 260 },
  { label: '業種', width: 110 },
  { label: 'きっかけ / 取得元', width: 160 },
  { label: '連絡手段', width: 215 },
  { label: 'ステータス', width: 110 },
  { label: '担当', width: 90 },
  { label: '次回架電', width: 90 },
  { label: '警告', width: 150 },
];
const kOneLine = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' } as const;

interface Props {
  rows: readonly Company[];
  selected: ReadonlySet<string>;
  onToggle(id: string): void;
  onToggleAll(): void;
  emptyText: string;
}

/** The shown companies; only the rows in view are rendered, so 10,000 scroll like 100. */
export function CompaniesTable({ rows, selected, onToggle, onToggleAll, emptyText }: Props) {
  const parent = useRef<HTMLDivElement>(null);
  const virtual = useVirtualizer({
    count: rows.length,
    getScrollElement: () => parent.current,
    estimateSize: () => kRowHeight,
    overscan: 8,
  });
  const items = virtual.getVirtualItems();
  // Counted once per change of rows or selection, not on every scrolled frame.
  const selectedShown = useMemo(() => rows.reduce((n, c) => n + (selected.has(c.id) ? 1 : 0), 0), [rows, selected]);
  const all = rows.length > 0 && selectedShown === rows.length;
  const top = items[0]?.start ?? 0;
  const bottom = virtual.getTotalSize() - (items.at(-1)?.end ?? 0);

  return (
    <div ref={parent} data-testid="company-rows" style={{ height: 'max(360px, calc(100vh - 300px))', overflow: 'auto' }}>
      <Table stickyHeader miw={1100} layout="fixed" verticalSpacing={0} highlightOnHover>
        <Table.Thead>
          <Table.Tr>
            <Table.Th w={40}>
              <Checkbox
                aria-label="表示中の企業をすべて選択"
                checked={all}
                indeterminate={selectedShown > 0 && !all}
                disabled={rows.length === 0}
                onChange={onToggleAll}
              />
            </Table.Th>
            {kColumns.map((c) => (
              <Table.Th key={c.label} w={c.width}>
                {c.label}
              </Table.Th>
            ))}
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {top > 0 && <tr aria-hidden style={{ height: top }} />}
          {items.map((item) => {
            const c = rows[item.index]!;
            return <CompanyRow key={c.id} company={c} selected={selected.has(c.id)} onToggle={onToggle} />;
          })}
          {bottom > 0 && <tr aria-hidden style={{ height: bottom }} />}
        </Table.Tbody>
      </Table>
      {rows.length === 0 && (
        <Text c="dimmed" ta="center" py="xl">
          {emptyText}
        </Text>
      )}
    </div>
  );
}

const CompanyRow = memo(function CompanyRow({
  company: c,
  selected,
  onToggle,
}: {
  company: Company;
  selected: boolean;
  onToggle(id: string): void;
}) {
  return (
    <Table.Tr h={kRowHeight} bg={selected ? 'var(--mantine-primary-color-light)' : undefined} aria-selected={selected}>
      <Table.Td>
        <Checkbox aria-label={`${c.name} を選択`} checked={selected} onChange={() => onToggle(c.id)} />
      </Table.Td>
      <Table.Td>
        <Anchor component={Link} to={`/companies/${c.id}`} fw={600} size="sm" display="block" style={kOneLine} title={c.name}>
          {c.name}
        </Anchor>
        <Text size="xs" c="dimmed" style={kOneLine} title={c.address}>
          {c.address}
        </Text>
      </Table.Td>
      <Table.Td>
        <Text size="sm" style={kOneLine} title={c.industry}>
          {c.industry}
        </Text>
      </Table.Td>
      <Table.Td>
        <Text size="sm" style={kOneLine}>
          {c.trigger || c.source}
        </Text>
        <Text size="xs" c="dimmed" style={kOneLine} title={c.sourceDetail}>
          {c.sourceDetail}
        </Text>
      </Table.Td>
      <Table.Td>
        <Text size="sm" style={kOneLine}>
          電話 <b>{c.phones.length}</b>・メール <b>{c.emails.length}</b>・フォーム <b>{c.forms.length}</b>
        </Text>
      </Table.Td>
      <Table.Td>
        <StatusBadge status={c.status} />
      </Table.Td>
      <Table.Td>
        <Text size="sm" style={kOneLine}>
          {c.owner || '—'}
        </Text>
      </Table.Td>
      <Table.Td>
        <Text size="sm">{formatTime(c.nextCallAt, 'M/D HH:mm')}</Text>
      </Table.Td>
      <Table.Td>
        <WarningBadges company={c} />
      </Table.Td>
    </Table.Tr>
  );
});
