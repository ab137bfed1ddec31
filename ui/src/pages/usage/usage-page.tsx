import { Alert, Card, Grid, Progress, Select, SimpleGrid, Stack, Table, Text, Title } from '@mantine/core';
import { useMemo, useState } from 'react';
import { PageHeader } from '../../components/page-header';
import { StatCard } from '../../components/stat-card';
import { monthText } from '../../lib/format-time';
import { useStore } from '../../store/store-context';
import { BudgetCard } from './budget-card';
import { PriceCard } from './price-card';
import {
  averageCompanyCost,
  budgetShare,
  previousMonth,
  rowsOf,
  sumByLabel,
  sumJpy,
  thousands,
  usageMonths,
} from './usage-figures';

export function UsagePage() {
  const { usage, budget, companies } = useStore();
  const months = useMemo(() => usageMonths(usage, monthText()), [usage]);
  const [chosen, setChosen] = useState<string | null>(null);
  const month = chosen !== null && months.includes(chosen) ? chosen : months[0]!;
  const rows = rowsOf(usage, month);
  const total = sumJpy(rows);
  const previous = Math.round(sumJpy(rowsOf(usage, previousMonth(month))));
  const share = budgetShare(total, budget.monthlyJpy);
  const average = useMemo(() => averageCompanyCost(companies), [companies]);

  return (
    <>
      <PageHeader
        title="API利用料金"
        description="各サービスの使用量から算出した料金の目安です。実際の請求は各サービスからお客様へ直接行われます。"
        actions={
          <Select
            aria-label="対象月"
            data={months}
            value={month}
            allowDeselect={false}
            onChange={(v) => setChosen(v)}
            w={140}
          />
        }
      />
      {share >= budget.alertPercent && (
        <Alert color="orange" title="月間予算の上限に近づいています" mb="md">
          今月の料金目安が予算の {share.toFixed(0)}% に達しました。
        </Alert>
      )}
      <SimpleGrid cols={{ base: 2, md: 4 }} mb="md">
        <StatCard
          label="合計（目安）"
          value={`約 ${total.toFixed(1)} 円`}
          sub={previous !== 0 ? `前月 約${previous}円` : undefined}
        />
        <StatCard label="Gemini（AI生成）" value={`約 ${sumByLabel(rows, 'Gemini').toFixed(1)} 円`} />
        <StatCard
          label="Serper（検索）"
          value={`約 ${sumByLabel(rows, 'Serper').toFixed(1)} 円`}
          sub="残高は Serper の管理画面で確認できます"
        />
        <StatCard label="1社あたり平均" value={`約 ${average.toFixed(2)} 円`} sub="収集＋解析＋AI生成" />
      </SimpleGrid>
      <Grid>
        <Grid.Col span={{ base: 12, md: 8 }}>
          <Stack>
            <Card withBorder>
              <Title order={4} mb="sm">
                サービス別の内訳（{month}）
              </Title>
              <Table.ScrollContainer minWidth={520}>
                <Table verticalSpacing="xs">
                  <Table.Thead>
                    <Table.Tr style={{ whiteSpace: 'nowrap' }}>
                      <Table.Th>サービス</Table.Th>
                      <Table.Th ta="right">回数</Table.Th>
                      <Table.Th ta="right">使用量</Table.Th>
                      <Table.Th ta="right">料金目安</Table.Th>
                      <Table.Th w={120} />
                    </Table.Tr>
                  </Table.Thead>
                  <Table.Tbody>
                    {rows.map((r) => (
                      <Table.Tr key={r.service}>
                        <Table.Td>{r.service}</Table.Td>
                        <Table.Td ta="right">{thousands(r.calls)}</Table.Td>
                        <Table.Td ta="right" style={{ whiteSpace: 'nowrap' }}>
                          {thousands(r.units)} {r.unit}
                        </Table.Td>
                        <Table.Td ta="right">約 {r.jpy.toFixed(1)} 円</Table.Td>
                        <Table.Td>
                          <Progress value={(r.jpy / Math.max(1, total)) * 100} aria-label={`${r.service} の料金の割合`} />
                        </Table.Td>
                      </Table.Tr>
                    ))}
                  </Table.Tbody>
                </Table>
              </Table.ScrollContainer>
              {rows.length === 0 && (
                <Text size="sm" c="dimmed">
                  この月の利用はありません。
                </Text>
              )}
            </Card>
            <PriceCard />
          </Stack>
        </Grid.Col>
        <Grid.Col span={{ base: 12, md: 4 }}>
          <BudgetCard total={total} />
        </Grid.Col>
      </Grid>
    </>
  );
}
