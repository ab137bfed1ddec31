import { Button, Group, List, Stack, Text, ThemeIcon } from '@mantine/core';
import { IconAlertTriangle, IconCheck, IconX } from '@tabler/icons-react';
import { factsOf, itemLine, setupItems } from '../../lib/setup-gaps';
import { useStore } from '../../store/store-context';

/**
 * The wizard's last screen: what works and what does not, each gap with what it stops and a
 * button back to its step. Finishing stays possible; the banner keeps naming what is missing.
 */
export function SetupSummary({ onOpenStep }: { onOpenStep(step: number): void }) {
  const store = useStore();
  const items = setupItems(factsOf(store));
  const complete = items.every((item) => item.ok || !item.required);
  return (
    <Stack gap="md" py="sm">
      <Group gap="sm" wrap="nowrap">
        <ThemeIcon color={complete ? 'teal' : 'orange'} size={44} radius="xl">
          {complete ? <IconCheck size={26} /> : <IconAlertTriangle size={26} />}
        </ThemeIcon>
        <div>
          <Text fw={700}>{complete ? '初期設定が完了しました' : 'まだ使えない機能があります'}</Text>
          <Text c="dimmed" size="sm">
            {complete
              ? 'まずは「リード収集」から、業種と地域を指定して企業を集めてみましょう。'
              : '下の「設定する」から登録し直せます。このまま始めて、あとで「設定」画面から登録することもできます。'}
          </Text>
        </div>
      </Group>
      <List spacing="xs" center aria-label="設定の状態">
        {items.map((item) => (
          <List.Item
            key={item.label}
            icon={
              <ThemeIcon color={item.ok ? 'teal' : item.required ? 'red' : 'gray'} size={22} radius="xl">
                {item.ok ? <IconCheck size={14} /> : <IconX size={14} />}
              </ThemeIcon>
            }
          >
            <Group gap="xs" wrap="nowrap" justify="space-between">
              <Text size="sm" c={item.ok || !item.required ? undefined : 'red.8'} fw={item.ok ? undefined : 700}>
                {itemLine(item)}
                {!item.ok && !item.required && '（任意）'}
              </Text>
              {!item.ok && (
                <Button size="compact-sm" variant="light" onClick={() => onOpenStep(item.step)} aria-label={`${item.label}を設定する`}>
                  設定する
                </Button>
              )}
            </Group>
          </List.Item>
        ))}
      </List>
    </Stack>
  );
}
