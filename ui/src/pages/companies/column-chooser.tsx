import { Button, Checkbox, Popover, Stack } from '@mantine/core';
import { IconColumns } from '@tabler/icons-react';
import { kCompanyColumns } from './company-columns';

/** A check box for each optional column. */
export function ColumnChooser({ shownIds, onToggle }: { shownIds: readonly string[]; onToggle(id: string): void }) {
  return (
    <Popover position="bottom-end" withinPortal trapFocus shadow="md">
      <Popover.Target>
        <Button variant="default" leftSection={<IconColumns size={16} />}>
          表示する列
        </Button>
      </Popover.Target>
      <Popover.Dropdown>
        <Stack gap="xs" role="group" aria-label="表示する列">
          {kCompanyColumns
            .filter((c) => c.id !== 'name')
            .map((c) => (
              <Checkbox key={c.id} label={c.label} checked={shownIds.includes(c.id)} onChange={() => onToggle(c.id)} />
            ))}
        </Stack>
      </Popover.Dropdown>
    </Popover>
  );
}
