import { Button, Card, Group, NumberInput, SimpleGrid, Stack, Text, Title } from '@mantine/core';
import { useState } from 'react';
import { useStore } from '../../store/store-context';

// The server's accepted range for each limit; 0 turns that rule off, an empty field means the default.
const kMax = 1000;
const kDefaults = { breakerBounceCount: 3, breakerBounceWindow: 20, breakerFailureStreak: 2 };

const whole = (v: number | string, fallback: number) => (typeof v === 'number' && v >= 0 ? Math.floor(v) : fallback);

/** When sending pauses by itself (the circuit breaker); the server checks the ranges. */
export function BreakerCard() {
  const { options, saveOptions } = useStore();
  // Filled once, as the rules form: later reloads do not overwrite what the user is typing.
  const [count, setCount] = useState<number | string>(options.breakerBounceCount ?? kDefaults.breakerBounceCount);
  const [windowSize, setWindowSize] = useState<number | string>(options.breakerBounceWindow ?? kDefaults.breakerBounceWindow);
  const [streak, setStreak] = useState<number | string>(options.breakerFailureStreak ?? kDefaults.breakerFailureStreak);
  const [busy, setBusy] = useState(false);

  async function save() {
    setBusy(true);
    await saveOptions({
      breakerBounceCount: whole(count, kDefaults.breakerBounceCount),
      breakerBounceWindow: whole(windowSize, kDefaults.breakerBounceWindow),
      breakerFailureStreak: whole(streak, kDefaults.breakerFailureStreak),
    });
    setBusy(false);
  }

  const field = { min: 0, max: kMax, allowDecimal: false, allowNegative: false };
  return (
    <Card withBorder maw={720} mt="md">
      <Stack>
        <div>
          <Title order={4}>送信の自動一時停止</Title>
          <Text size="sm" c="dimmed">
            返送や送信エラーが続いたら、送信ドメインの評判を守るため送信を自動で止めます。再開するまで止まったままです。各項目は 0〜{kMax}
            で、0 にするとその条件では止めません（空欄は既定値 {kDefaults.breakerBounceCount}・{kDefaults.breakerBounceWindow}・
            {kDefaults.breakerFailureStreak}）。
          </Text>
        </div>
        <SimpleGrid cols={{ base: 1, sm: 3 }}>
          <NumberInput
            label="返送の件数"
            description="直近の送信のうち、この件数が返送されたら停止"
            {...field}
            value={count}
            onChange={setCount}
          />
          <NumberInput
            label="数える直近の送信数"
            description="返送を数える直近の送信の通数"
            {...field}
            value={windowSize}
            onChange={setWindowSize}
          />
          <NumberInput
            label="連続した接続失敗の回数"
            description="ログインや接続にこの回数続けて失敗したら停止"
            {...field}
            value={streak}
            onChange={setStreak}
          />
        </SimpleGrid>
        <Group justify="flex-end">
          <Button loading={busy} onClick={() => void save()}>
            停止条件を保存
          </Button>
        </Group>
      </Stack>
    </Card>
  );
}
