import { Button, Group, Menu, Paper, Text } from '@mantine/core';
import { IconChevronDown, IconSparkles } from '@tabler/icons-react';
import { useState } from 'react';
import { kCompanyStatuses } from '../../lib/words';
import { useStore } from '../../store/store-context';

interface Props {
  ids: readonly string[];
  onClear(): void;
}

/** Bulk changes for the selected companies; the selection is cleared after each success. */
export function SelectionBar({ ids, onClear }: Props) {
  const { users, bulkUpdate, generate } = useStore();
  const [busy, setBusy] = useState(false);
  const activeUsers = users.filter((u) => u.active);

  async function run(action: () => Promise<boolean>) {
    setBusy(true);
    const ok = await action();
    setBusy(false);
    if (ok) onClear();
  }

  return (
    <Paper withBorder p="xs" mb="sm" bg="var(--mantine-color-indigo-light)">
      <Group gap="xs" wrap="wrap">
        <Text fw={700} size="sm" mr="sm">
          {ids.length} 社を選択中
        </Text>
        <Menu position="bottom-start">
          <Menu.Target>
            <Button size="xs" variant="default" rightSection={<IconChevronDown size={14} />} loading={busy}>
              ステータス変更
            </Button>
          </Menu.Target>
          <Menu.Dropdown>
            {kCompanyStatuses.map((status) => (
              <Menu.Item key={status} onClick={() => void run(() => bulkUpdate([...ids], { status }))}>
                {status}
              </Menu.Item>
            ))}
          </Menu.Dropdown>
        </Menu>
        <Menu position="bottom-start">
          <Menu.Target>
            <Button size="xs" variant="default" rightSection={<IconChevronDown size={14} />} disabled={busy}>
              担当者を割当
            </Button>
          </Menu.Target>
          <Menu.Dropdown>
            {activeUsers.map((u) => (
              <Menu.Item key={u.id} onClick={() => void run(() => bulkUpdate([...ids], { owner: u.name }))}>
                {u.name}
              </Menu.Item>
            ))}
          </Menu.Dropdown>
        </Menu>
        <Button size="xs" leftSection={<IconSparkles size={14} />} disabled={busy} onClick={() => void run(() => generate([...ids]))}>
          AIで分析・文面作成
        </Button>
        <Button size="xs" variant="subtle" color="gray" onClick={onClear}>
          選択解除
        </Button>
      </Group>
    </Paper>
  );
}
