// The controls every collection tab shares: proposal profile, AI switch, estimate and buttons.
import { Alert, Box, Button, Group, Select, Switch, Text } from '@mantine/core';
import { IconCalendarPlus, IconPlayerPlay } from '@tabler/icons-react';
import { useMemo } from 'react';
import { useStore } from '../../store/store-context';
import { estimateCost, estimateLine, oneDecimal } from './estimate';

export function ProfileSelect({ value, onChange }: { value: string; onChange: (id: string) => void }) {
  const { profiles } = useStore();
  const data = useMemo(() => profiles.filter((p) => p.active).map((p) => ({ value: p.id, label: p.name })), [profiles]);
  return (
    <Select
      label="提案するサービス"
      data={data}
      value={value || null}
      onChange={(v) => onChange(v ?? '')}
      clearable
    />
  );
}

interface AiProps {
  label: string;
  checked: boolean;
  geminiReady: boolean;
  onChange: (on: boolean) => void;
}

/** On only when the user left it on and Gemini is ready. */
export function AiSwitch({ label, checked, geminiReady, onChange }: AiProps) {
  return (
    <Switch
      label={label}
      checked={checked && geminiReady}
      disabled={!geminiReady}
      description={geminiReady ? undefined : 'Gemini のキーを登録すると使えます'}
      onChange={(e) => onChange(e.currentTarget.checked)}
    />
  );
}

export function EstimateBox({ work, ai }: { work: { searches: number; companies: number }; ai: boolean }) {
  const { options } = useStore();
  const estimate = estimateCost(options.pricing, options.model, { ...work, ai });
  return (
    <Box p="sm" bg="var(--mantine-color-default-hover)" style={{ borderRadius: 'var(--mantine-radius-md)' }} data-testid="estimate">
      <Text size="sm" fw={600} mb={4}>
        実行前の見積り（目安）
      </Text>
      <Text size="sm">{estimateLine(estimate)}</Text>
      <Text size="sm" fw={700} mt={4}>
        合計 約 {oneDecimal(estimate.totalJpy)} 円
      </Text>
      <Text size="xs" c="dimmed" mt={4}>
        実際の取得件数・トークン数により変わります。請求は各サービスから直接行われます。
      </Text>
    </Box>
  );
}

interface ActionProps {
  enabled: boolean;
  busy: boolean;
  onStart: () => void;
  /** Absent for a way of collecting that cannot be scheduled. */
  onSchedule?: () => void;
  startLabel?: string;
}

export function TabActions({ enabled, busy, onStart, onSchedule, startLabel = '収集を開始' }: ActionProps) {
  return (
    <Group justify="flex-end" gap="xs">
      {onSchedule && (
        <Button variant="default" leftSection={<IconCalendarPlus size={16} />} disabled={!enabled} onClick={onSchedule}>
          定期実行に登録
        </Button>
      )}
      <Button leftSection={<IconPlayerPlay size={16} />} disabled={!enabled} loading={busy} onClick={onStart}>
        {startLabel}
      </Button>
    </Group>
  );
}

export function MissingKeyNotice({ children }: { children: string }) {
  return (
    <Alert color="yellow" variant="light">
      {children}
    </Alert>
  );
}
