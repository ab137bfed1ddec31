import { MultiSelect, NumberInput, Select, Stack } from '@mantine/core';
import { kAllPrefectures } from '../../lib/places';
import { kTriggers } from './collect-words';
import { ntaReady, type NtaForm } from './collect-forms';
import { ntaWork } from './estimate';
import type { Readiness } from './readiness';
import { AiSwitch, EstimateBox, MissingKeyNotice, ProfileSelect, TabActions } from './tab-controls';

interface Props {
  form: NtaForm;
  onChange: (form: NtaForm) => void;
  ready: Readiness;
  busy: boolean;
  onStart: () => void;
  onSchedule: () => void;
}

export function NtaTab({ form, onChange, ready, busy, onStart, onSchedule }: Props) {
  const set = <K extends keyof NtaForm>(key: K, value: NtaForm[K]) => onChange({ ...form, [key]: value });
  return (
    <Stack gap="sm">
      {!ready.nta && (
        <MissingKeyNotice>
          国税庁アプリケーションIDが未登録（または発行待ち）です。設定で登録すると利用できます。
        </MissingKeyNotice>
      )}
      <Select
        label="都道府県"
        data={kAllPrefectures}
        searchable
        value={form.prefecture || null}
        onChange={(v) => set('prefecture', v ?? '')}
      />
      <MultiSelect label="きっかけ" data={kTriggers} value={form.triggers} onChange={(v) => set('triggers', v)} />
      <NumberInput
        label="過去何日分"
        min={1}
        max={365}
        clampBehavior="strict"
        allowDecimal={false}
        value={form.days}
        onChange={(v) => set('days', v)}
      />
      <ProfileSelect value={form.profileId} onChange={(v) => set('profileId', v)} />
      <AiSwitch label="取得後にAIで分析・文面作成" checked={form.ai} geminiReady={ready.gemini} onChange={(v) => set('ai', v)} />
      <EstimateBox work={ntaWork()} ai={form.ai && ready.gemini} />
      <TabActions enabled={ntaReady(form, ready)} busy={busy} onStart={onStart} onSchedule={onSchedule} />
    </Stack>
  );
}
