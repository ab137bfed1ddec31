import { Box, Button, Card, NumberInput, Progress, Stack, Switch, Text, Title } from '@mantine/core';
import { useState } from 'react';
import { useStore } from '../../store/store-context';
import { budgetShare } from './usage-figures';

const numberOr0 = (v: number | string) => (typeof v === 'number' ? v : 0);
const validPercent = (v: number | string) => typeof v === 'number' && Number.isInteger(v) && v >= 1 && v <= 100;

/** The selected month's share of the budget and the budget form. */
export function BudgetCard({ total }: { total: number }) {
  const { budget, saveBudget } = useStore();
  const [monthly, setMonthly] = useState<number | string>(budget.monthlyJpy);
  const [alert, setAlert] = useState<number | string>(budget.alertPercent);
  const [stop, setStop] = useState(budget.stopAtLimit);
  const [busy, setBusy] = useState(false);
  const share = budgetShare(total, budget.monthlyJpy);
  const orange = share >= numberOr0(alert);

  async function save() {
    setBusy(true);
    await saveBudget({ monthlyJpy: numberOr0(monthly), alertPercent: numberOr0(alert), stopAtLimit: stop });
    setBusy(false);
  }

  return (
    <Card withBorder>
      <Title order={4} mb="sm">
        月間予算
      </Title>
      <Box mb="md">
        <Text size="xs" c="dimmed">
          今月の使用
        </Text>
        <Text fz={26} fw={700} data-testid="budget-percent">
          {share.toFixed(0)}%
        </Text>
        <Progress value={Math.min(100, share)} color={orange ? 'orange' : 'indigo'} data-alert={orange} data-testid="usage-bar" />
        <Text size="xs" c="dimmed" mt={4}>
          約{Math.round(total)}円 / {budget.monthlyJpy}円
        </Text>
      </Box>
      <Stack gap="sm">
        <NumberInput
          label="月間予算（円）"
          min={0}
          step={100}
          allowNegative={false}
          value={monthly}
          onChange={setMonthly}
        />
        <NumberInput
          label="通知する割合（%）"
          min={1}
          max={100}
          allowNegative={false}
          allowDecimal={false}
          value={alert}
          onChange={setAlert}
          error={validPercent(alert) ? undefined : '1〜100 の範囲で入力してください'}
        />
        <Switch
          label="予算に達したら収集・AI生成を停止する"
          checked={stop}
          onChange={(e) => setStop(e.currentTarget.checked)}
        />
        <Button loading={busy} disabled={!validPercent(alert)} onClick={() => void save()}>
          保存
        </Button>
      </Stack>
    </Card>
  );
}
