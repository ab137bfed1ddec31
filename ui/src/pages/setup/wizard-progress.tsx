import { Group, Progress, Text } from '@mantine/core';
import { kSteps } from './wizard-steps';

/** The wizard's position in one line and a bar, for windows too narrow for the row of steps. */
export function WizardProgress({ step }: { step: number }) {
  const done = step >= kSteps.length;
  const [label, description] = done ? ['完了', ''] : kSteps[step]!;
  return (
    <div data-testid="wizard-progress">
      <Group gap="xs" justify="space-between" wrap="nowrap" mb={6}>
        <Text size="sm" fw={700}>
          {label}
          {description && (
            <Text span size="xs" c="dimmed" ml={6}>
              {description}
            </Text>
          )}
        </Text>
        <Text size="sm" c="dimmed" style={{ whiteSpace: 'nowrap' }}>
          ステップ {Math.min(step + 1, kSteps.length)} / {kSteps.length}
        </Text>
      </Group>
      <Progress value={(Math.min(step + 1, kSteps.length) / kSteps.length) * 100} size="sm" aria-label="初期設定の進み具合" />
    </div>
  );
}
