import { Checkbox, Group, Table, Text, UnstyledButton } from '@mantine/core';
import { IconArrowDown, IconArrowUp, IconArrowsSort } from '@tabler/icons-react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { memo, useMemo, useRef } from 'react';
import type { Company } from '../../api/types';
import { moveFocusByArrows } from '../../lib/arrow-keys';
import type { CompanySort, SortKey } from '../../lib/company-sort';
import type { CompanyColumn } from './company-columns';

const kRowHeight = 60;
const kCheckWidth = 40;

interface Props {
  rows: readonly Company[];
  columns: readonly CompanyColumn[];
  sort: CompanySort | null;
  onSort(key: SortKey): void;
  selected: ReadonlySet<string>;
  onToggle(id: string): void;
  onToggleAll(): void;
  emptyText: string;
}

function SortHeader({ column, sort, onSort }: { column: CompanyColumn; sort: CompanySort | null; onSort(key: SortKey): void }) {
  const key = column.sort;
  const active = key !== undefined && sort?.key === key;
  const ariaSort = active ? (sort.descending ? 'descending' : 'ascending') : undefined;
  const Icon = !active ? IconArrowsSort : sort.descending ? IconArrowDown : IconArrowUp;
  return (
    <Table.Th w={column.width} aria-sort={ariaSort}>
      {key === undefined ? (
        column.label
      ) : (
        <UnstyledButton onClick={() => onSort(key)} fw={700} fz="sm">
          <Group gap={4} wrap="nowrap">
            {column.label}
            <Icon size={14} aria-hidden opacity={active ? 1 : 0.5} />
          </Group>
        </UnstyledButton>
      )}
    </Table.Th>
  );
}

/** The shown companies; only the rows in view are rendered, so 10,000 scroll like 100. */
export function CompaniesTable({ rows, columns, sort, onSort, selected, onToggle, onToggleAll, emptyText }: Props) {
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
  const width = columns.reduce((sum, c) => sum + c.width, kCheckWidth);

  return (
    <div
      ref={parent}
      data-testid="company-rows"
      style={{ height: 'max(360px, calc(100vh - 250px))', overflow: 'auto' }}
      // The arrows move between the rows' company links; the list renders the rows around the focus.
      onKeyDown={(e) => void moveFocusByArrows(e, 'a[data-row-link]')}
    >
      <Table stickyHeader miw={width} layout="fixed" verticalSpacing={0} highlightOnHover>
        <Table.Thead>
          <Table.Tr>
            <Table.Th w={kCheckWidth}>
              <Checkbox
                aria-label="表示中の企業をすべて選択"
                checked={all}
                indeterminate={selectedShown > 0 && !all}
                disabled={rows.length === 0}
                onChange={onToggleAll}
              />
            </Table.Th>
            {columns.map((c) => (
              <SortHeader key={c.id} column={c} sort={sort} onSort={onSort} />
            ))}
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {top > 0 && <tr aria-hidden style={{ height: top }} />}
          {items.map((item) => {
            const c = rows[item.index]!;
            return <CompanyRow key={c.id} company={c} columns={columns} selected={selected.has(c.id)} onToggle={onToggle} />;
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
  columns,
  selected,
  onToggle,
}: {
  company: Company;
  columns: readonly CompanyColumn[];
  selected: boolean;
  onToggle(id: string): void;
}) {
  return (
    <Table.Tr h={kRowHeight} bg={selected ? 'var(--mantine-primary-color-light)' : undefined} aria-selected={selected}>
      <Table.Td>
        <Checkbox aria-label={`${c.name} を選択`} checked={selected} onChange={() => onToggle(c.id)} />
      </Table.Td>
      {columns.map((column) => (
        <Table.Td key={column.id}>{column.cell(c)}</Table.Td>
      ))}
    </Table.Tr>
  );
});
