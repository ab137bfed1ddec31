import { Anchor, Button, Checkbox, Group, Table, Text } from '@mantine/core';
import { useVirtualizer } from '@tanstack/react-virtual';
import { memo, useRef } from 'react';
import { Link } from 'react-router';
import type { Company, Message } from '../../api/types';
import { WarningBadges } from '../../components/warning-badges';
import { formatTime } from '../../lib/format-time';

const kRowHeight = 60;
const kOneLine = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' } as const;

interface Props {
  status: string;
  rows: readonly Message[];
  companyOf(id: string): Company | undefined;
  sendable(m: Message): boolean;
  selected: ReadonlySet<string>;
  onToggle(id: string): void;
  onReview(m: Message): void;
  onCancel(m: Message): void;
}

/** The e-mails of one status; only the rows in view are rendered, so thousands scroll like ten. */
export function MailTable({ status, rows, companyOf, sendable, selected, onToggle, onReview, onCancel }: Props) {
  const parent = useRef<HTMLDivElement>(null);
  const virtual = useVirtualizer({
    count: rows.length,
    getScrollElement: () => parent.current,
    estimateSize: () => kRowHeight,
    overscan: 8,
  });
  if (rows.length === 0) return <Text c="dimmed">該当するメールはありません。</Text>;
  const drafts = status === '下書き';
  const third = status === '送信済み' ? '送信日時' : status === '送信予約' ? '送信予定' : '警告';
  const items = virtual.getVirtualItems();
  const top = items[0]?.start ?? 0;
  const bottom = virtual.getTotalSize() - (items.at(-1)?.end ?? 0);
  return (
    <div
      ref={parent}
      data-testid="mail-rows"
      // A short list takes only its own height; a long one scrolls inside the page.
      style={{ maxHeight: 'max(360px, calc(100vh - 320px))', overflow: 'auto' }}
    >
      <Table stickyHeader miw={820} layout="fixed" verticalSpacing={0} highlightOnHover>
        <Table.Thead>
          <Table.Tr>
            {drafts && <Table.Th w={40} />}
            <Table.Th w={260}>企業 / 宛先</Table.Th>
            <Table.Th>件名</Table.Th>
            <Table.Th w={160}>{third}</Table.Th>
            <Table.Th w={status === '送信予約' ? 150 : 90} />
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {top > 0 && <tr aria-hidden style={{ height: top }} />}
          {items.map((item) => {
            const m = rows[item.index]!;
            return (
              <MailRow
                key={m.id}
                message={m}
                status={status}
                company={companyOf(m.companyId)}
                sendable={sendable(m)}
                selected={selected.has(m.id)}
                onToggle={onToggle}
                onReview={onReview}
                onCancel={onCancel}
              />
            );
          })}
          {bottom > 0 && <tr aria-hidden style={{ height: bottom }} />}
        </Table.Tbody>
      </Table>
    </div>
  );
}

interface RowProps {
  message: Message;
  status: string;
  company: Company | undefined;
  sendable: boolean;
  selected: boolean;
  onToggle(id: string): void;
  onReview(m: Message): void;
  onCancel(m: Message): void;
}

const MailRow = memo(function MailRow({ message: m, status, company, sendable, selected, onToggle, onReview, onCancel }: RowProps) {
  return (
    <Table.Tr h={kRowHeight} bg={selected ? 'var(--mantine-primary-color-light)' : undefined}>
      {status === '下書き' && (
        <Table.Td>
          <Checkbox
            aria-label={`${company?.name ?? m.to} を選択`}
            checked={selected}
            disabled={!sendable}
            onChange={() => onToggle(m.id)}
          />
        </Table.Td>
      )}
      <Table.Td>
        {company ? (
          <Anchor component={Link} to={`/companies/${company.id}`} size="sm" fw={600} display="block" style={kOneLine} title={company.name}>
            {company.name}
          </Anchor>
        ) : (
          <Text size="sm" c="dimmed">
            （削除された企業）
          </Text>
        )}
        <Text size="xs" c="dimmed" style={kOneLine} title={m.to}>
          {m.to}
        </Text>
      </Table.Td>
      <Table.Td>
        <Text size="sm" style={kOneLine} title={m.subject}>
          {m.subject}
        </Text>
      </Table.Td>
      <Table.Td>
        {status === '送信済み' ? (
          <Text size="sm">{formatTime(m.sentAt)}</Text>
        ) : status === '送信予約' ? (
          <Text size="sm">{formatTime(m.scheduledAt)}</Text>
        ) : (
          company && <WarningBadges company={company} />
        )}
      </Table.Td>
      <Table.Td>
        <Group gap={4} wrap="nowrap">
          <Button size="xs" variant="default" onClick={() => onReview(m)}>
            確認
          </Button>
          {status === '送信予約' && (
            <Button size="xs" color="orange" onClick={() => onCancel(m)}>
              取消
            </Button>
          )}
        </Group>
      </Table.Td>
    </Table.Tr>
  );
});
