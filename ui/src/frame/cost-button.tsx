import { Button, Tooltip } from '@mantine/core';
import { IconCoinYen } from '@tabler/icons-react';
import { useMemo } from 'react';
import { Link } from 'react-router';
import { monthText } from '../lib/format-time';
import { monthCost } from '../lib/nav-badges';
import { useStore } from '../store/store-context';

/** This month's estimated usage cost; leads to the usage page. */
export function CostButton() {
  const { usage } = useStore();
  const cost = useMemo(() => monthCost(usage, monthText()), [usage]);
  return (
    <Tooltip label="今月のAPI利用料金（目安）" withArrow>
      <Button
        component={Link}
        to="/usage"
        size="compact-sm"
        variant="light"
        visibleFrom="xs"
        leftSection={<IconCoinYen size={14} />}
      >
        約{cost}円
      </Button>
    </Tooltip>
  );
}
