import { FileInput, Stack } from '@mantine/core';
import type { CsvForm } from './collect-forms';
import type { Readiness } from './readiness';
import { AiSwitch, ProfileSelect, TabActions } from './tab-controls';

interface Props {
  form: CsvForm;
  onChange: (form: CsvForm) => void;
  ready: Readiness;
  busy: boolean;
  onStart: () => void;
}

export function CsvTab({ form, onChange, ready, busy, onStart }: Props) {
  const set = <K extends keyof CsvForm>(key: K, value: CsvForm[K]) => onChange({ ...form, [key]: value });
  return (
    <Stack gap="sm">
      <FileInput
        label="CSVファイル"
        placeholder="クリックして選択"
        accept=".csv"
        description="必須列: 企業名（または会社名）。任意列: 住所、電話番号、URL、業種、メモ。UTF-8 / Shift_JIS 自動判定"
        value={form.file}
        onChange={(file) => set('file', file)}
        clearable
      />
      <ProfileSelect value={form.profileId} onChange={(v) => set('profileId', v)} />
      <AiSwitch
        label="取込後にAIで分析・文面作成（URLがある企業のみ）"
        checked={form.ai}
        geminiReady={ready.gemini}
        onChange={(v) => set('ai', v)}
      />
      <TabActions enabled={form.file !== null} busy={busy} onStart={onStart} startLabel="取り込む" />
    </Stack>
  );
}
