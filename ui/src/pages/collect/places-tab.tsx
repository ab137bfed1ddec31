import { NumberInput, Stack, Switch, TagsInput } from '@mantine/core';
import { AreaField } from './area-field';
import { placesReady, numberOr, type PlacesForm } from './collect-forms';
import { placesWork } from './estimate';
import type { Readiness } from './readiness';
import { AiSwitch, EstimateBox, MissingKeyNotice, ProfileSelect, TabActions } from './tab-controls';

interface Props {
  form: PlacesForm;
  onChange: (form: PlacesForm) => void;
  ready: Readiness;
  busy: boolean;
  onStart: () => void;
  onSchedule: () => void;
}

export function PlacesTab({ form, onChange, ready, busy, onStart, onSchedule }: Props) {
  const set = <K extends keyof PlacesForm>(key: K, value: PlacesForm[K]) => onChange({ ...form, [key]: value });
  const work = placesWork(form.keywords.length, form.areas.length, numberOr(form.pages, 1));
  return (
    <Stack gap="sm">
      {!ready.serper && <MissingKeyNotice>Serper のAPIキーが未登録です（設定 → 外部サービス）。</MissingKeyNotice>}
      <TagsInput
        label="業種キーワード"
        description="Enterで追加。例: 運送会社、工務店、歯科医院"
        value={form.keywords}
        onChange={(v) => set('keywords', v)}
      />
      <AreaField
        label="地域"
        description="区単位に分けると取得件数が増えます"
        value={form.areas}
        onChange={(v) => set('areas', v)}
      />
      <NumberInput
        label="1地域あたりのページ数"
        description="1ページ=10社=1クレジット"
        min={1}
        max={5}
        clampBehavior="strict"
        allowDecimal={false}
        value={form.pages}
        onChange={(v) => set('pages', v)}
      />
      <ProfileSelect value={form.profileId} onChange={(v) => set('profileId', v)} />
      <Switch
        label="支店・営業所・センター等を除外（決裁権のある本社を狙う）"
        checked={form.excludeBranches}
        onChange={(e) => set('excludeBranches', e.currentTarget.checked)}
      />
      <AiSwitch
        label="取得後にAIで分析・メール/フォーム文/架電メモを作成"
        checked={form.ai}
        geminiReady={ready.gemini}
        onChange={(v) => set('ai', v)}
      />
      <EstimateBox work={work} ai={form.ai && ready.gemini} />
      <TabActions enabled={placesReady(form, ready)} busy={busy} onStart={onStart} onSchedule={onSchedule} />
    </Stack>
  );
}
