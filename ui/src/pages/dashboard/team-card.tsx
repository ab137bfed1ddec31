import { Card, Divider, SimpleGrid, Stack, Table, Text } from '@mantine/core';
import { useElementSize } from '@mantine/hooks';
import type { TeamStatsRow } from '../../api/types';
import { useStore } from '../../store/store-context';
import { CardTitle } from './card-title';

// Where a heading may break when its column is narrow; the text itself stays as it is.
const kColumns = [
  ['calls', '架電', 2],
  ['appointments', 'アポ', 2],
  ['mailsApproved', 'メール承認', 3],
  ['formsSent', 'フォーム送信', 4],
  ['statusChanges', 'ステータス変更', 5],
  ['total', '操作の合計', 3],
] as const;

// Figures take only the room they need; the name keeps the rest.
const kTableWidth = 480;
const kFigureCell = { width: '1%', whiteSpace: 'nowrap' } as const;
const kNameCell = { minWidth: 140 } as const;

export function TeamCard() {
  const { teamStats, currentUser } = useStore();
  const { days, rows } = teamStats;
  const idle = rows.every((r) => r.total === 0);
  // A card narrower than the seven columns (a phone, or the dashboard's left column on a small
  // screen) shows one block per person instead; an unmeasured card (0) shows the table.
  const { ref, width } = useElementSize();
  const narrow = width > 0 && width < kTableWidth;
  return (
    <Card withBorder ref={ref}>
      <CardTitle title={`担当者別の活動（直近${days}日）`} link={{ to: '/activities', label: '活動履歴へ' }} />
      {idle ? (
        <Text size="sm" c="dimmed">
          直近{days}日の操作はまだありません。
        </Text>
      ) : narrow ? (
        <TeamBlocks rows={rows} currentUser={currentUser} />
      ) : (
        <Table.ScrollContainer minWidth={kTableWidth}>
          <Table verticalSpacing="xs" horizontalSpacing={8}>
            <Table.Thead>
              <Table.Tr>
                <Table.Th style={kNameCell}>担当者</Table.Th>
                {kColumns.map(([key, label, breakAt]) => (
                  <Table.Th key={key} ta="right" fz="xs" style={{ width: '1%', wordBreak: 'keep-all' }}>
                    {label.slice(0, breakAt)}
                    <wbr />
                    {label.slice(breakAt)}
                  </Table.Th>
                ))}
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {rows.map((r) => (
                <Table.Tr key={r.user}>
                  <Table.Td fw={r.user === currentUser ? 700 : undefined} style={kNameCell}>
                    {r.user}
                  </Table.Td>
                  {kColumns.map(([key]) => {
                    const strong = key === 'appointments' && r[key] > 0;
                    return (
                      <Table.Td key={key} ta="right" style={kFigureCell}>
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

function TeamBlocks({ rows, currentUser }: { rows: readonly TeamStatsRow[]; currentUser: string }) {
  return (
    <Stack gap="sm">
      {rows.map((r, i) => (
        <div key={r.user}>
          {i > 0 && <Divider mb="sm" />}
          <Text size="sm" fw={r.user === currentUser ? 700 : 500} mb={4}>
            {r.user}
          </Text>
          <SimpleGrid cols={3} spacing="xs" verticalSpacing={4}>
            {kColumns.map(([key, label]) => {
              const strong = key === 'appointments' && r[key] > 0;
              return (
                <div key={key}>
                  <Text size="xs" c="dimmed">
                    {label}
                  </Text>
                  <Text size="sm" c={strong ? 'teal' : undefined} fw={strong ? 700 : undefined}>
                    {r[key]}
                  </Text>
                </div>
              );
            })}
          </SimpleGrid>
        </div>
      ))}
    </Stack>
  );
}
