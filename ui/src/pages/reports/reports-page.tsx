import { Alert, Button, Card, Group, SegmentedControl, SimpleGrid, Stack, Text } from '@mantine/core';
import { IconFileSpreadsheet, IconFileTypePdf } from '@tabler/icons-react';
import { useState } from 'react';
import { apiDownload } from '../../api/client';
import { PageHeader } from '../../components/page-header';
import { todayText } from '../../lib/format-time';
import { saveFile } from '../../shell/files';
import { messageOf } from '../../store/actions';
import { showNotice } from '../../store/notify';
import { useStore } from '../../store/store-context';
import { kCustomPeriod, kPeriodLabels, periodDates, periodValid } from './report-period';
import { DateTextInput } from '../../components/date-text-input';

type Format = 'xlsx' | 'pdf';

const kMediaTypes: Record<Format, string> = {
  pdf: 'application/pdf',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
};

export function ReportsPage() {
  const { reload } = useStore();
  const [label, setLabel] = useState<string>('今月');
  const [dates, setDates] = useState(() => periodDates('今月', todayText())!);
  const [running, setRunning] = useState<Format | null>(null);
  const valid = periodValid(dates.start, dates.end);

  function choose(next: string) {
    setLabel(next);
    const preset = periodDates(next, todayText());
    if (preset) setDates(preset);
  }

  function edit(change: Partial<typeof dates>) {
    setLabel(kCustomPeriod);
    setDates((d) => ({ ...d, ...change }));
  }

  async function exportReport(format: Format) {
    setRunning(format);
    try {
      const { bytes, fileName } = await apiDownload('/api/export/report', { ...dates, format });
      const path = await saveFile(fileName, bytes, kMediaTypes[format]);
      showNotice({ color: 'teal', title: 'レポートを出力しました', message: `保存先: ${path ?? fileName}` });
      await reload();
    } catch (error) {
      showNotice({ color: 'red', title: 'レポートを出力できませんでした', message: messageOf(error) });
    } finally {
      setRunning(null);
    }
  }

  return (
    <>
      <PageHeader title="レポート" description="期間を指定して、営業活動の集計を Excel または PDF で出力します" />
      <Card withBorder maw={720}>
        <Stack>
          <SegmentedControl data={[...kPeriodLabels]} value={label} onChange={choose} fullWidth style={{ flexWrap: 'wrap' }} />
          <Group grow>
            <DateTextInput label="開始日" value={dates.start} onChange={(start) => edit({ start })} />
            <DateTextInput label="終了日" value={dates.end} onChange={(end) => edit({ end })} />
          </Group>
          {!valid && (
            <Alert color="orange" variant="light">
              開始日は終了日より前にし、期間は1年以内にしてください。
            </Alert>
          )}
          <SimpleGrid cols={{ base: 1, xs: 2 }}>
            <Button
              size="lg"
              variant="light"
              leftSection={<IconFileSpreadsheet size={20} />}
              loading={running === 'xlsx'}
              disabled={!valid || (running !== null && running !== 'xlsx')}
              onClick={() => void exportReport('xlsx')}
            >
              Excel で出力
            </Button>
            <Button
              size="lg"
              variant="light"
              color="red"
              leftSection={<IconFileTypePdf size={20} />}
              loading={running === 'pdf'}
              disabled={!valid || (running !== null && running !== 'pdf')}
              onClick={() => void exportReport('pdf')}
            >
              PDF で出力
            </Button>
          </SimpleGrid>
          <div>
            <Text fw={700} size="sm">
              含まれる内容
            </Text>
            <Text size="sm" c="dimmed">
              概要（新規リード・架電・アポ獲得・メール送信・フォーム送信・受注・配信停止・API料金）、日別の推移、担当者別の活動、 架電結果の内訳、ステータス別の企業数（出力時点）、取得元別の新規リード。
            </Text>
            <Text size="xs" c="dimmed" mt={4}>
              Excel は加工しやすいようシートごとに分けています。PDF はそのまま共有できる体裁です（期間が31日を超えるとグラフは週ごとの合計）。出力は活動履歴に記録されます。
            </Text>
          </div>
        </Stack>
      </Card>
    </>
  );
}
