import { Badge, Group, Tooltip } from '@mantine/core';
import type { Company } from '../api/types';
import { companyWarnings } from '../lib/company-warnings';
import { useStore } from '../store/store-context';

/** The contact warnings of a company; nothing when it has none. */
export function WarningBadges({ company }: { company: Company }) {
  const { suppressions } = useStore();
  const w = companyWarnings(company, suppressions);
  if (!w.salesRefusal && !w.unsubscribed && !w.callNg) return null;
  return (
    <Group gap={4} wrap="wrap">
      {w.salesRefusal && (
        <Tooltip label={company.salesRefusal} w={260} multiline withArrow>
          <Badge color="orange" variant="light">
            営業お断り
          </Badge>
        </Tooltip>
      )}
      {w.unsubscribed && (
        <Badge color="red" variant="light">
          配信停止
        </Badge>
      )}
      {w.callNg && (
        <Badge color="red" variant="outline">
          架電NG
        </Badge>
      )}
    </Group>
  );
}
