import { Anchor, Card, Group, Stack, Text } from '@mantine/core';
import { Link } from 'react-router';
import type { Company } from '../../api/types';
import { WarningBadges } from '../../components/warning-badges';
import { CardTitle } from './card-title';

export function NewLeadsCard({ companies }: { companies: Company[] }) {
  return (
    <Card withBorder>
      <CardTitle title="新着リード" />
      <Stack gap={6}>
        {companies.length === 0 && (
          <Text size="sm" c="dimmed">
            この3日間に加わった企業はありません。収集や CSV 取込で加わった企業がここに表示されます。
          </Text>
        )}
        {companies.slice(0, 5).map((c) => (
          <div key={c.id}>
            <Group gap="xs">
              <Anchor component={Link} to={`/companies/${c.id}`} size="sm" fw={600}>
                {c.name}
              </Anchor>
              <WarningBadges company={c} />
            </Group>
            <Text size="xs" c="dimmed" lineClamp={1}>
              {c.trigger || c.sourceDetail}
            </Text>
          </div>
        ))}
      </Stack>
    </Card>
  );
}
