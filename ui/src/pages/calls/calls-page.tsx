import { Grid, SegmentedControl } from '@mantine/core';
import { useMemo, useState } from 'react';
import type { Company } from '../../api/types';
import { CallDialog } from '../../components/call-dialog';
import { PageHeader } from '../../components/page-header';
import { callListOf, type CallWindow } from '../../lib/call-list';
import { todayText } from '../../lib/format-time';
import { useStore } from '../../store/store-context';
import { CallMemoPane } from './call-memo-pane';
import { CallTable } from './call-table';

export function CallsPage() {
  const { companies, suppressions, callLogs, currentUser } = useStore();
  const [who, setWho] = useState<'mine' | 'all'>('all');
  const [window, setWindow] = useState<CallWindow>('today');
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [calling, setCalling] = useState<Company | null>(null);
  const rows = useMemo(
    () => callListOf(companies, suppressions, { window, mineOnly: who === 'mine', currentUser, today: todayText() }),
    [companies, suppressions, window, who, currentUser],
  );
  // The newest call of each company; the snapshot lists calls newest first.
  const latest = useMemo(() => {
    const map = new Map<string, (typeof callLogs)[number]>();
    for (const l of callLogs) if (!map.has(l.companyId)) map.set(l.companyId, l);
    return map;
  }, [callLogs]);
  const chosen = rows.find((c) => c.id === chosenId) ?? rows[0];

  return (
    <>
      <PageHeader
        title="架電リスト"
        description="左で企業を選ぶと、右に架電メモ（会社概要・切り出し・質問）が表示されます"
        actions={
          <>
            <SegmentedControl
              aria-label="担当"
              value={who}
              onChange={(v) => setWho(v as 'mine' | 'all')}
              data={[
                { value: 'mine', label: '自分の担当' },
                { value: 'all', label: '全員' },
              ]}
            />
            <SegmentedControl
              aria-label="期間"
              value={window}
              onChange={(v) => setWindow(v as CallWindow)}
              data={[
                { value: 'today', label: '今日（期限切れ含む）' },
                { value: 'week', label: '7日以内' },
                { value: 'uncalled', label: '未架電' },
              ]}
            />
          </>
        }
      />
      <Grid gap="md">
        <Grid.Col span={{ base: 12, md: 6 }}>
          <CallTable rows={rows} latest={latest} chosenId={chosen?.id} onChoose={setChosenId} onCall={setCalling} />
        </Grid.Col>
        <Grid.Col span={{ base: 12, md: 6 }}>
          {chosen && <CallMemoPane company={chosen} latest={latest.get(chosen.id)} onCall={() => setCalling(chosen)} />}
        </Grid.Col>
      </Grid>
      <CallDialog company={calling} onClose={() => setCalling(null)} />
    </>
  );
}
