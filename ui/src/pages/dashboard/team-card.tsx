import { Card, Table, Text } from '@mantine/core';
import { useStore } from '../../store/store-context';
import { CardTitle } from './card-title';

const kColumns = [
  ['calls', '架電'],
  ['appointments', 'アポ'],
  ['mailsApproved', 'メール承認'],
  ['formsSent', 'フォーム送信'],
  ['statusChanges', 'ステータス変更'],
  ['total', '操作の合計'],
] as const;

export function TeamCard() {
  const { teamStats, currentUser } = useStore();
  const { days, rows } = teamStats;
  const idle = rows.every((r) => r.total === 0);
  return (
    <Card withBorder>
      <CardTitle title={`担当者別の活動（直近${days}日）`} link={{ to: '/activities', label: '活動履歴へ' }} />
      {idle ? (
        <Text size="sm" c="dimmed">
          直近{days}日の操作はまだありません。
        </Text>
      ) : (
        <Table.ScrollContainer minWidth={560}>
          <Table verticalSpacing="xs">
            <Table.Thead>
              <Table.Tr>
                <Table.Th>担当者</Table.Th>
                {kColumns.map(([key, label]) => (
                  <Table.Th key={key} ta="right" style={{ whiteSpace: 'nowrap' }}>
                    {label}
                  </Table.Th>
                ))}
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {rows.map((r) => (
                <Table.Tr key={r.user}>
                  <Table.Td fw={r.user === currentUser ? 700 : undefined}>{r.user}</Table.Td>
                  {kColumns.map(([key]) => {
                    const strong = key === 'appointments' && r[key] > 0;
                    return (
                      <Table.Td key={key} ta="right">
                        <Text size="sm" c={strong ? 'teal' : undefined} fw={strong ? 700 : undefined}>
                          {r[key]}
                        </Text>
                      </Table.Td>
                    );
                  })}
                </Table.Tr>
              ))}
            </Table.Tbody>
          </Table>
        </Table.ScrollContainer>
      )}
    </Card>
  );
}
