import { Badge, Group, Paper, Text, UnstyledButton } from '@mantine/core';
import type { Company, Message } from '../../api/types';
import { WarningBadges } from '../../components/warning-badges';
import { formatTime } from '../../lib/format-time';

interface Props {
  message: Message;
  company: Company | undefined;
  chosen: boolean;
  onChoose(): void;
}

export function FormCard({ message: m, company, chosen, onChoose }: Props) {
  return (
    <UnstyledButton onClick={onChoose} aria-pressed={chosen} w="100%">
      <Paper
        withBorder
        p="sm"
        bg={chosen ? 'var(--mantine-primary-color-light)' : undefined}
        style={chosen ? { borderColor: 'var(--mantine-primary-color-filled)' } : undefined}
      >
        <Text fw={700} size="sm" style={{ overflowWrap: 'anywhere' }}>
          {company?.name ?? '（削除された企業）'}
        </Text>
        <Text size="xs" c="dimmed" truncate="end">
          {m.subject}
        </Text>
        <Group gap={4} mt={4}>
          {m.sentAt && (
            <Badge color="teal" variant="light">
              送信 {formatTime(m.sentAt, 'M/D HH:mm')}
            </Badge>
          )}
          {company && <WarningBadges company={company} />}
        </Group>
      </Paper>
    </UnstyledButton>
  );
}
