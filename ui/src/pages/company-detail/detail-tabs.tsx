import { Badge, Button, Group, Stack, Table, Tabs, Text, Textarea } from '@mantine/core';
import { useMemo, useState } from 'react';
import type { Company } from '../../api/types';
import { ActivityTimeline } from '../../components/activity-timeline';
import { formatTime } from '../../lib/format-time';
import { isNgResult } from '../../lib/words';
import { useStore } from '../../store/store-context';
import { MessageCard } from './message-card';

const kWrap = { overflowWrap: 'anywhere', whiteSpace: 'pre-wrap' } as const;

function resultColor(result: string): string {
  if (result === 'アポ獲得') return 'teal';
  return isNgResult(result) ? 'red' : 'gray';
}

interface Props {
  company: Company;
  canSend: boolean;
  onApprove(id: string): void;
}

/** Messages, calls, analysis and history of one company. */
export function DetailTabs({ company, canSend, onApprove }: Props) {
  const { messages, callLogs, activities } = useStore();
  const own = useMemo(
    () => ({
      messages: messages.filter((m) => m.companyId === company.id),
      calls: callLogs.filter((l) => l.companyId === company.id),
      activities: activities.filter((a) => a.companyId === company.id),
    }),
    [messages, callLogs, activities, company.id],
  );
  return (
    <Tabs defaultValue="messages" keepMounted={false}>
      <Tabs.List mb="md">
        <Tabs.Tab value="messages">文面（{own.messages.length}）</Tabs.Tab>
        <Tabs.Tab value="calls">架電記録（{own.calls.length}）</Tabs.Tab>
        <Tabs.Tab value="analysis">AI分析</Tabs.Tab>
        <Tabs.Tab value="history">活動履歴（{own.activities.length}）</Tabs.Tab>
      </Tabs.List>
      <Tabs.Panel value="messages">
        {own.messages.length === 0 ? (
          <Text c="dimmed" size="sm">
            文面はまだありません。「その他」→「AIで再分析・文面作成」で作成できます。
          </Text>
        ) : (
          <Stack>
            {own.messages.map((m) => (
              <MessageCard key={m.id} message={m} canSend={canSend} onApprove={onApprove} />
            ))}
          </Stack>
        )}
      </Tabs.Panel>
      <Tabs.Panel value="calls">
        {own.calls.length === 0 ? (
          <Text c="dimmed" size="sm">
            架電記録はまだありません。
          </Text>
        ) : (
          <Table.ScrollContainer minWidth={560}>
            <Table>
              <Table.Thead>
                <Table.Tr>
                  <Table.Th w={90}>日時</Table.Th>
                  <Table.Th w={80}>担当</Table.Th>
                  <Table.Th w={130}>結果</Table.Th>
                  <Table.Th>メモ</Table.Th>
                  <Table.Th w={90}>次回</Table.Th>
                </Table.Tr>
              </Table.Thead>
              <Table.Tbody>
                {own.calls.map((l) => (
                  <Table.Tr key={l.id}>
                    <Table.Td>{formatTime(l.at, 'M/D HH:mm')}</Table.Td>
                    <Table.Td>{l.user}</Table.Td>
                    <Table.Td>
                      <Badge color={resultColor(l.result)} variant="light">
                        {l.result}
                      </Badge>
                    </Table.Td>
                    <Table.Td style={kWrap}>{l.note}</Table.Td>
                    <Table.Td>{formatTime(l.nextAt, 'M/D HH:mm')}</Table.Td>
                  </Table.Tr>
                ))}
              </Table.Tbody>
            </Table>
          </Table.ScrollContainer>
        )}
      </Tabs.Panel>
      <Tabs.Panel value="analysis">
        <AnalysisTable company={company} />
      </Tabs.Panel>
      <Tabs.Panel value="history">
        <NoteBox companyId={company.id} />
        <ActivityTimeline activities={own.activities} />
      </Tabs.Panel>
    </Tabs>
  );
}

function AnalysisTable({ company }: { company: Company }) {
  const a = company.analysis;
  if (!a) return <Text c="dimmed" size="sm">分析はまだありません。</Text>;
  const rows: [string, string | undefined][] = [
    ['業種', a.industry],
    ['事業概要', a.summary],
    ['主な事業', a.services?.join('、')],
    ['顧客・エリア', a.customers],
    ['特徴・実績', a.features?.join('、')],
    ['想定課題', a.painPoints?.join('、')],
    ['確度', a.confidence],
  ];
  return (
    <Table>
      <Table.Tbody>
        {rows.map(([label, value]) => (
          <Table.Tr key={label}>
            <Table.Th w={120} style={{ verticalAlign: 'top' }}>
              {label}
            </Table.Th>
            <Table.Td style={kWrap}>{value || '—'}</Table.Td>
          </Table.Tr>
        ))}
      </Table.Tbody>
    </Table>
  );
}

function NoteBox({ companyId }: { companyId: string }) {
  const { addNote } = useStore();
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  async function add() {
    setBusy(true);
    const ok = await addNote(companyId, text);
    setBusy(false);
    if (ok) setText('');
  }
  return (
    <Group align="flex-end" mb="lg" wrap="nowrap">
      <Textarea
        style={{ flex: 1 }}
        aria-label="メモ"
        placeholder="メモを追加（社内共有）"
        autosize
        minRows={2}
        maxRows={10}
        value={text}
        onChange={(e) => setText(e.currentTarget.value)}
      />
      <Button disabled={text.trim() === ''} loading={busy} onClick={() => void add()}>
        追加
      </Button>
    </Group>
  );
}
