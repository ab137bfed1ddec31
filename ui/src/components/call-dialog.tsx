import { Badge, Button, Divider, Drawer, Group, Select, Stack, Text, Textarea, Title } from '@mantine/core';
import { useMemo, useState } from 'react';
import type { Company } from '../api/types';
import { callNumbersOf } from '../lib/call-list';
import { companyWarnings } from '../lib/company-warnings';
import { nextCallChoices } from '../lib/next-call-choices';
import { isNgResult, kCallResults } from '../lib/words';
import { useStore } from '../store/store-context';
import { AnalysisPanel } from './analysis-panel';
import { DateTextInput } from './date-text-input';

interface Props {
  company: Company | null;
  onClose(): void;
  /** Off where the page beside the panel already shows the analysis and talk script. */
  withScript?: boolean;
}

/**
 * Records a call to a company, in a side panel without a backdrop so that what to say stays in
 * view during the call; opened from the detail, the call list and the dashboard.
 */
export function CallDialog({ company, onClose, withScript = true }: Props) {
  return (
    <Drawer
      opened={company !== null}
      onClose={onClose}
      position="right"
      size={460}
      withOverlay={false}
      lockScroll={false}
      closeOnClickOutside={false}
      shadow="xl"
      title={company ? `架電記録：${company.name}` : ''}
      styles={{ title: { fontWeight: 700 } }}
    >
      {/* Keyed by company so each opening starts from empty fields. */}
      {company && <CallForm key={company.id} company={company} onDone={onClose} />}
      {company && withScript && (
        <>
          <Divider my="md" />
          <Title order={5} mb="xs">
            架電メモ
          </Title>
          <AnalysisPanel company={company} />
        </>
      )}
    </Drawer>
  );
}

function CallForm({ company, onDone }: { company: Company; onDone(): void }) {
  const { logCall, suppressions } = useStore();
  const numbers = callNumbersOf(company);
  const [phone, setPhone] = useState<string | null>(numbers[0] ?? null);
  const [result, setResult] = useState<string | null>(null);
  const [note, setNote] = useState('');
  const [nextAt, setNextAt] = useState('');
  const [busy, setBusy] = useState(false);
  const callNg = companyWarnings(company, suppressions).callNg;
  // Fixed when the panel opens, so the choices do not move while it is in use.
  const choices = useMemo(() => nextCallChoices(new Date()), []);

  async function submit() {
    if (!result) return;
    setBusy(true);
    const ok = await logCall({ companyId: company.id, phone: phone ?? numbers[0] ?? '', result, note, nextAt });
    setBusy(false);
    if (ok) {
      setResult(null);
      setNote('');
      setNextAt('');
      onDone();
    }
  }

  return (
    <Stack gap="sm">
      {callNg && (
        <Badge color="red" variant="filled">
          この企業は架電NGです
        </Badge>
      )}
      <Select label="かけた番号" data={numbers} value={phone} onChange={setPhone} allowDeselect={false} />
      <Select
        label="結果"
        placeholder="選択してください"
        required
        data={[...kCallResults]}
        value={result}
        onChange={setResult}
      />
      {result && isNgResult(result) && (
        <Text size="sm" c="red">
          NG を記録すると、この番号は架電NGリストに登録され、今後の架電リストから外れます。
        </Text>
      )}
      <Textarea
        label="メモ"
        placeholder="話した相手、相手の状況、次にやること など"
        minRows={3}
        autosize
        maxRows={12}
        value={note}
        onChange={(e) => setNote(e.currentTarget.value)}
      />
      <DateTextInput withTime label="次回の架電予定" description="空欄なら再架電リストに載りません" value={nextAt} onChange={setNextAt} />
      <Group gap={6} role="group" aria-label="次回の架電予定をすぐ選ぶ">
        {choices.map((c) => (
          <Button
            key={c.label}
            size="compact-sm"
            variant={nextAt === c.value ? 'filled' : 'light'}
            aria-pressed={nextAt === c.value}
            onClick={() => setNextAt(c.value)}
          >
            {c.label}
          </Button>
        ))}
      </Group>
      <Group justify="flex-end" mt="sm">
        <Button variant="default" onClick={onDone}>
          キャンセル
        </Button>
        <Button disabled={!result} loading={busy} onClick={() => void submit()}>
          記録する
        </Button>
      </Group>
    </Stack>
  );
}
