import { Anchor, Button, Card, Table, Text } from '@mantine/core';
import { useState } from 'react';
import { Link } from 'react-router';
import type { Company } from '../../api/types';
import { daysOverdue } from '../../lib/call-list';
import { formatTime, todayText } from '../../lib/format-time';
import { CallDialog } from '../../components/call-dialog';
import { CardTitle } from './card-title';

export function TodayCallsCard({ due, now }: { due: Company[]; now: string }) {
  const [calling, setCalling] = useState<Company | null>(null);
  const today = todayText();
  return (
    <Card withBorder>
      <CardTitle title="今日の架電リスト" link={{ to: '/calls', label: 'すべて見る' }} />
      {due.length === 0 ? (
        <Text size="sm" c="dimmed">
          今日の架電予定はありません。架電を記録するときに「次回の架電予定」を入れると、その日にここへ表示されます。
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
                  <Table.Td style={{ whiteSpace: 'nowrap' }}>
                    <DueText at={c.nextCallAt} late={c.nextCallAt < now} overdueDays={daysOverdue(c.nextCallAt, today)} />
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

/** The planned time with its date, and how many days it is overdue; red once its minute passed. */
function DueText({ at, late, overdueDays }: { at: string; late: boolean; overdueDays: number }) {
  return (
    <>
      <Text size="sm" c={late ? 'red' : undefined} fw={late ? 700 : undefined}>
        {formatTime(at, 'M/D HH:mm')}
      </Text>
      {overdueDays > 0 && (
        <Text size="xs" c="red">
          {overdueDays}日超過
        </Text>
      )}
    </>
  );
}
