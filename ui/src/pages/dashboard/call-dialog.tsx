// Records a call from the dashboard's list of today's calls.
import { Badge, Button, Group, Modal, Select, Stack, Text, Textarea, TextInput } from '@mantine/core';
import { useMemo, useState } from 'react';
import type { Company } from '../../api/types';
import { companyWarnings } from '../../lib/company-warnings';
import { isNgResult, kCallResults } from '../../lib/words';
import { useStore } from '../../store/store-context';

export function CallDialog({ company, onClose }: { company: Company; onClose: () => void }) {
  const { logCall, suppressions } = useStore();
  const numbers = useMemo(
    () => [...new Set([...company.phones, ...company.contacts.map((c) => c.phone)].filter((p) => p !== ''))],
    [company],
  );
  const [phone, setPhone] = useState(numbers[0] ?? '');
  const [result, setResult] = useState<string | null>(null);
  const [note, setNote] = useState('');
  const [nextAt, setNextAt] = useState('');
  const [busy, setBusy] = useState(false);
  const callNg = companyWarnings(company, suppressions).callNg;

  async function record() {
    if (!result) return;
    setBusy(true);
    const saved = await logCall({ companyId: company.id, phone: phone || numbers[0] || '', result, note, nextAt });
    setBusy(false);
    if (saved) onClose();
  }

  return (
    <Modal opened onClose={onClose} size="lg" title={`架電記録：${company.name}`}>
      <Stack gap="sm">
        {callNg && (
          <Badge color="red" variant="filled">
            この企業は架電NGです
          </Badge>
        )}
        <Select label="かけた番号" data={numbers} value={phone || null} allowDeselect={false} onChange={(v) => setPhone(v ?? phone)} />
        <Select
          label="結果"
          required
          placeholder="選択してください"
          data={[...kCallResults]}
          value={result}
          onChange={setResult}
        />
        {result !== null && isNgResult(result) && (
          <Text size="sm" c="red">
            NG を記録すると、この番号は架電NGリストに登録され、今後の架電リストから外れます。
          </Text>
        )}
        <Textarea
          label="メモ"
          placeholder="話した相手、相手の状況、次にやること など"
          minRows={3}
          autosize
          value={note}
          onChange={(e) => setNote(e.currentTarget.value)}
        />
        <TextInput
          label="次回の架電予定"
          type="datetime-local"
          description="空欄なら再架電リストに載りません"
          value={nextAt}
          onChange={(e) => setNextAt(e.currentTarget.value)}
        />
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            キャンセル
          </Button>
          <Button disabled={result === null} loading={busy} onClick={() => void record()}>
            記録する
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
