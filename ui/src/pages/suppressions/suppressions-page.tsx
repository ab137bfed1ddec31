import { ActionIcon, Badge, Button, Group, Select, Table, Text, Tooltip } from '@mantine/core';
import { IconTrash } from '@tabler/icons-react';
import { useState } from 'react';
import { PageHeader } from '../../components/page-header';
import { formatTime } from '../../lib/format-time';
import { useStore } from '../../store/store-context';
import { SuppressionDialog } from './suppression-dialog';
import { kReasonColors, kSuppressionKinds } from './suppression-words';

export function SuppressionsPage() {
  const { suppressions, removeSuppression } = useStore();
  const [kind, setKind] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const shown = kind ? suppressions.filter((s) => s.kind === kind) : suppressions;

  return (
    <>
      <PageHeader
        title="配信停止・お断りリスト"
        description="ここに登録された相手には、メール・フォーム送信ができず、架電リストにも表示されません"
        actions={<Button onClick={() => setOpen(true)}>登録</Button>}
      />
      <Group mb="sm">
        <Select placeholder="種類で絞り込み" aria-label="種類で絞り込み" data={kSuppressionKinds} value={kind} onChange={setKind} clearable w={220} />
        <Text size="sm" c="dimmed" data-testid="suppression-count">
          {shown.length} 件
        </Text>
      </Group>
      <Table.ScrollContainer minWidth={700}>
        <Table verticalSpacing="xs" striped>
          <Table.Thead>
            <Table.Tr>
              <Table.Th>種類</Table.Th>
              <Table.Th>対象</Table.Th>
              <Table.Th>理由</Table.Th>
              <Table.Th>登録日時</Table.Th>
              <Table.Th>登録者</Table.Th>
              <Table.Th />
            </Table.Tr>
          </Table.Thead>
          <Table.Tbody>
            {shown.map((entry) => (
              <Table.Tr key={entry.id}>
                <Table.Td>
                  <Badge variant="outline" color="gray">
                    {entry.kind}
                  </Badge>
                </Table.Td>
                <Table.Td>
                  <Text fw={700} size="sm">
                    {entry.value}
                  </Text>
                </Table.Td>
                <Table.Td>
                  <Badge variant="light" color={kReasonColors[entry.reason] ?? 'gray'}>
                    {entry.reason}
                  </Badge>
                </Table.Td>
                <Table.Td>{formatTime(entry.at)}</Table.Td>
                <Table.Td>{entry.user}</Table.Td>
                <Table.Td>
                  <Tooltip label="削除（活動履歴に記録されます）">
                    <ActionIcon
                      color="red"
                      variant="subtle"
                      aria-label={`${entry.value} を削除`}
                      onClick={() => void removeSuppression(entry.id)}
                    >
                      <IconTrash size={16} />
                    </ActionIcon>
                  </Tooltip>
                </Table.Td>
              </Table.Tr>
            ))}
          </Table.Tbody>
        </Table>
      </Table.ScrollContainer>
      <Text size="sm" c="dimmed" mt="md">
        メールに「配信停止」と返信があったら、そのアドレスを「登録」から追加してください。
      </Text>
      <SuppressionDialog opened={open} onClose={() => setOpen(false)} />
    </>
  );
}
