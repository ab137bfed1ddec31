import { Alert, Badge, Card, Group, Stack, Text } from '@mantine/core';
import { kCallResults, kCompanyStatuses } from '../../lib/words';

function FixedList({ label, description, items }: { label: string; description?: string; items: readonly string[] }) {
  return (
    <div>
      <Text fw={500} size="sm">
        {label}
      </Text>
      {description && (
        <Text size="xs" c="dimmed">
          {description}
        </Text>
      )}
      <Group gap="xs" mt="xs">
        {items.map((item) => (
          <Badge key={item} variant="outline" color="gray">
            {item}
          </Badge>
        ))}
      </Group>
    </div>
  );
}

/** The status and call-result lists, shown but not yet editable. */
export function CustomTab() {
  return (
    <Stack maw={720}>
      <Alert color="gray">項目のカスタマイズは今後のバージョンで保存できるようになります（現在は表示のみ）。</Alert>
      <Card withBorder>
        <Stack>
          <FixedList label="営業ステータス" items={kCompanyStatuses} />
          <FixedList
            label="架電結果の区分"
            description="「NG」で始まる区分は、記録すると架電NGに登録されます"
            items={kCallResults}
          />
        </Stack>
      </Card>
    </Stack>
  );
}
