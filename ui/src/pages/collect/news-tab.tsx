import { Select, Stack, TagsInput, Text } from '@mantine/core';
import { AreaField } from './area-field';
import { kEventKeywords, kMaxNewsSearches, kNewsPeriods } from './collect-words';
import { newsReady, newsSearches, type NewsForm } from './collect-forms';
import { newsWork } from './estimate';
import type { Readiness } from './readiness';
import { AiSwitch, EstimateBox, MissingKeyNotice, ProfileSelect, TabActions } from './tab-controls';

interface Props {
  form: NewsForm;
  onChange: (form: NewsForm) => void;
  ready: Readiness;
  busy: boolean;
  onStart: () => void;
  onSchedule: () => void;
}

export function NewsTab({ form, onChange, ready, busy, onStart, onSchedule }: Props) {
  const set = <K extends keyof NewsForm>(key: K, value: NewsForm[K]) => onChange({ ...form, [key]: value });
  const searches = newsSearches(form);
  return (
    <Stack gap="sm">
      {(!ready.serper || !ready.gemini) && (
        <MissingKeyNotice>
          ニュース起点の収集には Serper と Gemini のAPIキーが必要です（設定 → 外部サービス）。
        </MissingKeyNotice>
      )}
      <Text size="sm" c="dimmed">
        ニュース検索で「移転・新拠点・新工場」などの記事を探し、記事の見出しと抜粋から出来事の主体となった企業をAIで取り出します。記事ページ本体は取得しません。
      </Text>
      <AreaField
        label="地域"
        description="Enterで追加。例: 兵庫県、神戸市、姫路市"
        value={form.areas}
        onChange={(v) => set('areas', v)}
      />
      <TagsInput
        label="出来事のキーワード"
        data={kEventKeywords}
        description={`検索回数 = 地域 × キーワード（${searches}回・30回まで）`}
        error={searches > kMaxNewsSearches ? '30回以内にしてください' : undefined}
        value={form.events}
        onChange={(v) => set('events', v)}
      />
      <Select
        label="期間"
        data={kNewsPeriods}
        value={form.period}
        allowDeselect={false}
        onChange={(v) => set('period', v ?? form.period)}
      />
      <ProfileSelect value={form.profileId} onChange={(v) => set('profileId', v)} />
      <AiSwitch
        label="取得後にAIで分析・メール/フォーム文/架電メモを作成"
        checked={form.ai}
        geminiReady={ready.gemini}
        onChange={(v) => set('ai', v)}
      />
      <EstimateBox work={newsWork(form.areas.length, form.events.length)} ai={form.ai && ready.gemini} />
      <Text size="xs" c="dimmed">
        見積りの検索回数には、見つかった企業の公式サイト検索（1社1回）を含みます。
      </Text>
      <TabActions enabled={newsReady(form, ready)} busy={busy} onStart={onStart} onSchedule={onSchedule} />
    </Stack>
  );
}
