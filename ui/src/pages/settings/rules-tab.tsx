import { Button, Card, Group, NumberInput, RangeSlider, SimpleGrid, Stack, Switch, Text } from '@mantine/core';
import { useState } from 'react';
import type { Rules } from '../../api/types';
import { useStore } from '../../store/store-context';
import { BreakerCard } from './breaker-card';

const atLeast1 = (v: number | string) => (typeof v === 'number' && v >= 1 ? Math.floor(v) : 1);
const orZero = (v: number | string) => (typeof v === 'number' && v >= 0 ? Math.floor(v) : 0);

/** When and how fast approved e-mails go out; the server checks the ranges. */
export function RulesTab() {
  const { rules, saveRules } = useStore();
  // Filled once: later reloads do not overwrite what the user is typing.
  const [form, setForm] = useState(rules);
  const [perHour, setPerHour] = useState<number | string>(rules.perHour);
  const [perDay, setPerDay] = useState<number | string>(rules.perDay);
  const [minSec, setMinSec] = useState<number | string>(rules.minIntervalSec);
  const [maxSec, setMaxSec] = useState<number | string>(rules.maxIntervalSec);
  const [busy, setBusy] = useState(false);
  const set = (change: Partial<Rules>) => setForm((f) => ({ ...f, ...change }));

  async function save() {
    setBusy(true);
    await saveRules({
      ...form,
      perHour: atLeast1(perHour),
      perDay: atLeast1(perDay),
      minIntervalSec: orZero(minSec),
      maxIntervalSec: orZero(maxSec),
      autoFooter: true,
    });
    setBusy(false);
  }

  return (
    <>
    <Card withBorder maw={720}>
      <Stack>
        <Switch
          label="送信前に人の承認を必須にする（推奨）"
          checked={form.approvalRequired}
          onChange={(e) => set({ approvalRequired: e.currentTarget.checked })}
        />
        <Switch label="平日のみ送信" checked={form.weekdaysOnly} onChange={(e) => set({ weekdaysOnly: e.currentTarget.checked })} />
        <Switch
          label="祝日・年末年始（12/29〜1/3）は送信しない"
          checked={form.skipHolidays}
          onChange={(e) => set({ skipHolidays: e.currentTarget.checked })}
        />
        <div>
          <Text size="sm" fw={500} mb="xs" data-testid="send-window">
            送信する時間帯：{form.startHour}:00〜{form.endHour}:00
          </Text>
          <RangeSlider
            min={0}
            max={24}
            minRange={1}
            value={[form.startHour, form.endHour]}
            onChange={([startHour, endHour]) => set({ startHour, endHour })}
            marks={[
              { value: 9, label: '9時' },
              { value: 18, label: '18時' },
            ]}
            label={(v) => `${v}:00`}
            thumbFromLabel="開始時刻"
            thumbToLabel="終了時刻"
            mb="lg"
          />
        </div>
        <SimpleGrid cols={{ base: 1, sm: 2 }}>
          <NumberInput label="1時間あたりの上限" min={1} allowDecimal={false} allowNegative={false} value={perHour} onChange={setPerHour} />
          <NumberInput label="1日あたりの上限" min={1} allowDecimal={false} allowNegative={false} value={perDay} onChange={setPerDay} />
          <NumberInput label="送信間隔の最小（秒）" min={0} allowDecimal={false} allowNegative={false} value={minSec} onChange={setMinSec} />
          <NumberInput label="送信間隔の最大（秒）" min={0} allowDecimal={false} allowNegative={false} value={maxSec} onChange={setMaxSec} />
        </SimpleGrid>
        <Switch
          label="送信者情報と配信停止リンクを自動で末尾に追加（特定電子メール法）"
          description="法令対応のため無効にできません"
          checked
          disabled
          readOnly
        />
        <Group justify="flex-end">
          <Button loading={busy} onClick={() => void save()}>
            保存
          </Button>
        </Group>
      </Stack>
    </Card>
    <BreakerCard />
    </>
  );
}
