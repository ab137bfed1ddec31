import { Button, Group, Modal, SegmentedControl, Select, Stack, Text, TextInput } from '@mantine/core';
import { useState } from 'react';
import { useStore } from '../../store/store-context';
import { kSources, kWeekdays } from './collect-words';
import { conditionLabel, scheduleName } from './schedule-labels';

export interface ScheduleDraft {
  source: string;
  params: Record<string, unknown>;
}

const kHints: Record<string, string> = {
  [kSources.nta]:
    '国税庁のデータは毎営業日更新されます。毎日実行する場合は「過去1日」にすると重複が少なくなります（処理済みの企業は自動で除外されます）。',
  [kSources.news]: '毎週実行する場合は「過去1週間」がおすすめです。同じ企業は二重に登録されません。',
  [kSources.places]: '同じ企業は二重に登録されません。毎回クレジットを消費するため、頻度は週1回程度がおすすめです。',
};

const kWeekdayOptions = kWeekdays.map((day, i) => ({ value: String(i), label: `${day}曜日` }));

/** Registers a tab's conditions as a recurring collection; mounted afresh for every opening. */
export function ScheduleDialog({ draft, onClose }: { draft: ScheduleDraft; onClose: () => void }) {
  const { saveSchedule } = useStore();
  const [name, setName] = useState(() => scheduleName(draft.source, draft.params));
  const [frequency, setFrequency] = useState(draft.source === kSources.nta ? 'daily' : 'weekly');
  const [weekday, setWeekday] = useState('0');
  const [time, setTime] = useState('07:00');
  const [busy, setBusy] = useState(false);

  async function register() {
    setBusy(true);
    const saved = await saveSchedule({
      id: '',
      name: name.trim(),
      source: draft.source,
      params: draft.params,
      frequency,
      weekday: Number(weekday),
      time,
      enabled: true,
    });
    setBusy(false);
    if (saved) onClose();
  }

  return (
    <Modal opened onClose={onClose} title="定期実行に登録" centered>
      <Stack gap="sm">
        <Text size="sm" c="dimmed">
          条件: {draft.source} / {conditionLabel(draft.source, draft.params)}
        </Text>
        <TextInput label="名前" value={name} maxLength={100} onChange={(e) => setName(e.currentTarget.value)} />
        <SegmentedControl
          data={[
            { value: 'daily', label: '毎日' },
            { value: 'weekly', label: '毎週' },
          ]}
          value={frequency}
          onChange={setFrequency}
        />
        <Group grow align="flex-start">
          {frequency === 'weekly' && (
            <Select
              label="曜日"
              data={kWeekdayOptions}
              value={weekday}
              allowDeselect={false}
              onChange={(v) => setWeekday(v ?? weekday)}
            />
          )}
          <TextInput label="時刻" type="time" value={time} onChange={(e) => setTime(e.currentTarget.value)} />
        </Group>
        <Text size="xs" c="dimmed">
          {kHints[draft.source]}
        </Text>
        <Group justify="flex-end">
          <Button disabled={name.trim() === '' || time === ''} loading={busy} onClick={() => void register()}>
            登録
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
