import { Anchor, Button, Checkbox, Group, Table, Text } from '@mantine/core';
import { Link } from 'react-router';
import type { Company, Message } from '../../api/types';
import { WarningBadges } from '../../components/warning-badges';
import { formatTime } from '../../lib/format-time';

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

export function MailTable({ status, rows, companyOf, sendable, selected, onToggle, onReview, onCancel }: Props) {
  if (rows.length === 0) return <Text c="dimmed">該当するメールはありません。</Text>;
  const drafts = status === '下書き';
  const third = status === '送信済み' ? '送信日時' : status === '送信予約' ? '送信予定' : '警告';
  return (
    <Table.ScrollContainer minWidth={820}>
      <Table layout="fixed" highlightOnHover>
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
          {rows.map((m) => {
            const company = companyOf(m.companyId);
            return (
              <Table.Tr key={m.id} bg={selected.has(m.id) ? 'var(--mantine-primary-color-light)' : undefined}>
                {drafts && (
                  <Table.Td>
                    <Checkbox
                      aria-label={`${company?.name ?? m.to} を選択`}
                      checked={selected.has(m.id)}
                      disabled={!sendable(m)}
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
          })}
        </Table.Tbody>
      </Table>
    </Table.ScrollContainer>
  );
}
