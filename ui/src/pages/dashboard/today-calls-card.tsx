import { Anchor, Button, Card, Table, Text } from '@mantine/core';
import { useState } from 'react';
import { Link } from 'react-router';
import type { Company } from '../../api/types';
import { formatTime } from '../../lib/format-time';
import { CallDialog } from '../../components/call-dialog';
import { CardTitle } from './card-title';

export function TodayCallsCard({ due, now }: { due: Company[]; now: string }) {
  const [calling, setCalling] = useState<Company | null>(null);
  return (
    <Card withBorder>
      <CardTitle title="今日の架電リスト" link={{ to: '/calls', label: 'すべて見る' }} />
      {due.length === 0 ? (
        <Text size="sm" c="dimmed">
          今日の架電予定はありません。
        </Text>
      ) : (
        <Table.ScrollContainer minWidth={420}>
          <Table verticalSpacing="xs">
            <Table.Thead>
              <Table.Tr>
                <Table.Th>予定</Table.Th>
                <Table.Th>企業</Table.Th>
                <Table.Th>電話</Table.Th>
                <Table.Th />
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {due.map((c) => (
                <Table.Tr key={c.id}>
                  <Table.Td>
                    <Text size="sm" c={c.nextCallAt < now ? 'red' : undefined}>
                      {formatTime(c.nextCallAt, 'HH:mm')}
                    </Text>
                  </Table.Td>
                  <Table.Td style={{ maxWidth: 260 }}>
                    <Anchor component={Link} to={`/companies/${c.id}`} size="sm" fw={600}>
                      {c.name}
                    </Anchor>
                    <Text size="xs" c="dimmed" lineClamp={1}>
                      {c.analysis?.summary || c.industry}
                    </Text>
                  </Table.Td>
                  <Table.Td>
                    <Text size="sm">{c.phones[0] ?? ''}</Text>
                  </Table.Td>
                  <Table.Td>
                    <Button size="compact-xs" variant="light" onClick={() => setCalling(c)}>
                      記録
                    </Button>
                  </Table.Td>
                </Table.Tr>
              ))}
            </Table.Tbody>
          </Table>
        </Table.ScrollContainer>
      )}
      <CallDialog company={calling} onClose={() => setCalling(null)} />
    </Card>
  );
}
