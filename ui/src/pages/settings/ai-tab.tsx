import { Button, Card, Group, MultiSelect, Select, Stack, TagsInput, Text } from '@mantine/core';
import { useState } from 'react';
import { useStore } from '../../store/store-context';

/** The language model, its fallbacks and the domains that are never a company's own site. */
export function AiTab() {
  const { options, saveOptions } = useStore();
  const names = Object.keys(options.pricing.geminiModels);
  // Filled once: later reloads do not overwrite what the user is choosing.
  const [model, setModel] = useState(options.model);
  const [fallbacks, setFallbacks] = useState(options.fallbackModels);
  const [excluded, setExcluded] = useState(options.excludedDomains);
  const [busy, setBusy] = useState(false);
  const modelChoices = names.includes(model) || !model ? names : [model, ...names];

  async function save() {
    setBusy(true);
    await saveOptions({ model, fallbackModels: fallbacks, excludedDomains: excluded });
    setBusy(false);
  }

  return (
    <Card withBorder maw={720}>
      <Stack>
        <Select
          label="使用する Gemini モデル"
          description="単価は「API利用料金」に表示されます"
          data={modelChoices}
          value={model || null}
          allowDeselect={false}
          onChange={(value) => value && setModel(value)}
        />
        <MultiSelect
          label="予備モデル（提供終了・応答なし時に上から順に自動で切替）"
          data={Array.from(new Set([...names, ...fallbacks]))}
          value={fallbacks}
          onChange={setFallbacks}
        />
        <TagsInput
          label="公式サイトとみなさないドメイン（法人DB・求人・地図サイトなど）"
          value={excluded}
          onChange={(values) => setExcluded(values.map((v) => v.trim().toLowerCase()).filter(Boolean))}
          splitChars={[',', ' ', '、']}
          placeholder="example.jp"
        />
        <Text size="sm" c="dimmed">
          AI はサイトに書かれた事実と、「自社サービス」に登録した強みだけを使います。営業お断り表記がある企業は、メール・フォーム文を作らず架電メモのみ作成します。
        </Text>
        <Group justify="flex-end">
          <Button loading={busy} onClick={() => void save()}>
            保存
          </Button>
        </Group>
      </Stack>
    </Card>
  );
}
