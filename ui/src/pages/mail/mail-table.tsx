import { Anchor, Button, Checkbox, Group, Table, Text } from '@mantine/core';
import { useWindowVirtualizer } from '@tanstack/react-virtual';
import { memo, useLayoutEffect, useRef, useState } from 'react';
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
  /** The time the send queue will really send a scheduled e-mail. */
  plannedAt(m: Message): string;
  /** A failed e-mail that may be approved again, and the action that does it. */
  resendable(m: Message): boolean;
  onResend(m: Message): void;
}

const kThird: Record<string, string> = { 送信済み: '送信日時', 送信予約: '送信予定', 失敗: '失敗の理由' };

/**
 * The e-mails of one status, in the page's own scroll: only the rows in view are rendered, so
 * thousands scroll like ten, and the list uses the window's height.
 */
export function MailTable({ status, rows, companyOf, sendable, selected, onToggle, onReview, onCancel, plannedAt, resendable, onResend }: Props) {
  const list = useRef<HTMLDivElement>(null);
  const [offset, setOffset] = useState(0);
  useLayoutEffect(() => setOffset(list.current ? list.current.getBoundingClientRect().top + window.scrollY : 0), [status]);
  const virtual = useWindowVirtualizer({
    count: rows.length,
    estimateSize: () => kRowHeight,
    overscan: 8,
    scrollMargin: offset,
  });
  if (rows.length === 0) return <Text c="dimmed">該当するメールはありません。</Text>;
  const drafts = status === '下書き';
  const failed = status === '失敗';
  const third = kThird[status] ?? '警告';
  const items = virtual.getVirtualItems();
  const top = (items[0]?.start ?? offset) - offset;
  const bottom = virtual.getTotalSize() - ((items.at(-1)?.end ?? offset) - offset);
  return (
    <div ref={list} data-testid="mail-rows" style={{ overflowX: 'auto' }}>
      <Table miw={820} layout="fixed" verticalSpacing={0} highlightOnHover>
        <Table.Thead>
          <Table.Tr>
            {drafts && <Table.Th w={40} />}
            <Table.Th w={260}>企業 / 宛先</Table.Th>
            <Table.Th>件名</Table.Th>
            <Table.Th w={failed ? 320 : 160}>{third}</Table.Th>
            <Table.Th w={status === '送信予約' || failed ? 160 : 90} />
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
                planned={status === '送信予約' ? plannedAt(m) : ''}
                resendable={failed && resendable(m)}
                onResend={onResend}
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
  planned: string;
  resendable: boolean;
  onResend(m: Message): void;
}

const kTwoLines = { display: '-webkit-box', WebkitLineClamp: 2, WebkitBoxOrient: 'vertical', overflow: 'hidden' } as const;

const MailRow = memo(function MailRow(props: RowProps) {
  const { message: m, status, company, sendable, selected, onToggle, onReview, onCancel, planned, resendable, onResend } = props;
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
          <Text size="sm">{formatTime(planned)}</Text>
        ) : status === '失敗' ? (
          <Text size="xs" c="red" style={kTwoLines} title={m.error}>
            {m.error || '（理由の記録なし）'}
          </Text>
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
          {resendable && (
            <Button size="xs" variant="light" disabled={!sendable} onClick={() => onResend(m)}>
              再送する
            </Button>
          )}
        </Group>
      </Table.Td>
    </Table.Tr>
  );
});
