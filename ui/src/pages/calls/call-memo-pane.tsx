import { Anchor, Badge, Button, Card, Group, Paper, Stack, Text } from '@mantine/core';
import { IconPhone } from '@tabler/icons-react';
import { Link } from 'react-router';
import type { CallLog, Company } from '../../api/types';
import { AnalysisPanel } from '../../components/analysis-panel';
import { formatTime } from '../../lib/format-time';
import { industryText } from '../../lib/company-industry';

interface Props {
  company: Company;
  latest: CallLog | undefined;
  onCall(): void;
}

/** The chosen company's numbers, latest call and call memo; stays in view while the list scrolls. */
export function CallMemoPane({ company: c, latest, onCall }: Props) {
  return (
    <Card withBorder style={{ position: 'sticky', top: 72 }}>
      <Stack gap="sm">
        <Group justify="space-between" align="flex-start" wrap="nowrap">
          <div style={{ minWidth: 0 }}>
            <Anchor component={Link} to={`/companies/${c.id}`} fw={700} size="lg" style={{ overflowWrap: 'anywhere' }}>
              {c.name}
            </Anchor>
            <Text size="sm" c="dimmed" style={{ overflowWrap: 'anywhere' }}>
              {industryText(c.industry)} ・ {c.address}
            </Text>
          </div>
          <Button leftSection={<IconPhone size={16} />} onClick={onCall} style={{ flexShrink: 0 }}>
            架電を記録
          </Button>
        </Group>
        <Group gap="xs">
          {c.phones.map((p, i) => (
            <Badge key={`${i}:${p}`} component="a" href={`tel:${p}`} size="xl" variant="light" style={{ cursor: 'pointer', textTransform: 'none' }}>
              ☎ {p}
            </Badge>
          ))}
        </Group>
        {latest && (
          <Paper withBorder p="sm">
            <Text size="xs" c="dimmed">
              前回 {formatTime(latest.at)}（{latest.user}）
            </Text>
            <Text size="sm" style={{ overflowWrap: 'anywhere', whiteSpace: 'pre-wrap' }}>
              {latest.result}：{latest.note}
            </Text>
          </Paper>
        )}
        <AnalysisPanel company={c} />
      </Stack>
    </Card>
  );
}
