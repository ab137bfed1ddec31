import { Button, Stack, Table, Text } from '@mantine/core';
import type { CallLog, Company } from '../../api/types';
import { StatusBadge } from '../../components/status-badge';
import { WarningBadges } from '../../components/warning-badges';
import { formatTime } from '../../lib/format-time';
import { localMinute } from '../../lib/next-send-slot';
import { moveFocusByArrows } from '../../lib/arrow-keys';

interface Props {
  rows: readonly Company[];
  latest: ReadonlyMap<string, CallLog>;
  chosenId: string | undefined;
  onChoose(id: string): void;
  onCall(company: Company): void;
}

export function CallTable({ rows, latest, chosenId, onChoose, onCall }: Props) {
  if (rows.length === 0) return <Text c="dimmed">該当する企業はありません。</Text>;
  const now = localMinute(new Date());
  return (
    <Table.ScrollContainer minWidth={480}>
      <Table highlightOnHover>
        <Table.Thead>
          <Table.Tr>
            <Table.Th w={90}>予定</Table.Th>
            <Table.Th>企業</Table.Th>
            <Table.Th w={130}>前回</Table.Th>
            <Table.Th w={80} />
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody
          onKeyDown={(e) => {
            const row = moveFocusByArrows(e, 'tr[data-company-id]');
            if (row?.dataset.companyId) onChoose(row.dataset.companyId);
          }}
        >
          {rows.map((c) => {
            const last = latest.get(c.id);
            const overdue = c.nextCallAt !== '' && c.nextCallAt < now;
            return (
              <Table.Tr
                key={c.id}
                data-company-id={c.id}
                onClick={() => onChoose(c.id)}
                // Rows are chosen from the keyboard as well: Tab to a row, Enter or Space, or the arrows.
                tabIndex={0}
                onKeyDown={(e) => {
                  if (e.target === e.currentTarget && (e.key === 'Enter' || e.key === ' ')) {
                    e.preventDefault();
                    onChoose(c.id);
                  }
                }}
                aria-selected={c.id === chosenId}
                bg={c.id === chosenId ? 'var(--mantine-primary-color-light)' : undefined}
                style={{ cursor: 'pointer' }}
              >
                <Table.Td>
                  <Text size="sm" c={overdue ? 'red' : undefined} fw={overdue ? 700 : undefined}>
                    {formatTime(c.nextCallAt, 'M/D HH:mm')}
                  </Text>
                </Table.Td>
                <Table.Td>
                  <Stack gap={4}>
                    <Text size="sm" fw={700} style={{ overflowWrap: 'anywhere' }}>
                      {c.name}
                    </Text>
                    <div>
                      <StatusBadge status={c.status} />
                    </div>
                    <WarningBadges company={c} />
                  </Stack>
                </Table.Td>
                <Table.Td>
                  <Text size="sm">{last ? `${formatTime(last.at, 'M/D')} ${last.result}` : '—'}</Text>
                </Table.Td>
                <Table.Td>
                  <Button
                    size="xs"
                    variant="light"
                    onClick={(e) => {
                      e.stopPropagation();
                      onCall(c);
                    }}
                  >
                    記録
                  </Button>
                </Table.Td>
              </Table.Tr>
            );
          })}
        </Table.Tbody>
      </Table>
    </Table.ScrollContainer>
  );
}
