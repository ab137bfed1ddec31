import { Group, ThemeIcon, Tooltip } from '@mantine/core';
import { IconHandStop, IconMailOff, IconPhoneOff } from '@tabler/icons-react';
import type { Company } from '../api/types';
import { companyWarnings } from '../lib/company-warnings';
import { useStore } from '../store/store-context';

/** The contact warnings as small named icons, for rows too narrow for the badges. */
export function WarningIcons({ company }: { company: Company }) {
  const { suppressions } = useStore();
  const w = companyWarnings(company, suppressions);
  const shown = [
    w.salesRefusal && { label: '営業お断り', tip: `営業お断り: ${company.salesRefusal}`, color: 'orange', icon: IconHandStop },
    w.unsubscribed && { label: '配信停止', tip: '配信停止', color: 'red', icon: IconMailOff },
    w.callNg && { label: '架電NG', tip: '架電NG', color: 'red', icon: IconPhoneOff },
  ].filter((x) => x !== false);
  if (shown.length === 0) return null;
  return (
    <Group gap={2} wrap="nowrap" style={{ flexShrink: 0 }}>
      {shown.map(({ label, tip, color, icon: Icon }) => (
        <Tooltip key={label} label={tip} w={260} multiline withArrow>
          <ThemeIcon size="sm" variant="light" color={color} role="img" aria-label={label}>
            <Icon size={14} />
          </ThemeIcon>
        </Tooltip>
      ))}
    </Group>
  );
}
