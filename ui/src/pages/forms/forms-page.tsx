import { Alert, Grid, SegmentedControl, Stack, Text } from '@mantine/core';
import { IconInfoCircle } from '@tabler/icons-react';
import { useMemo, useState } from 'react';
import { PageHeader } from '../../components/page-header';
import { companyWarnings } from '../../lib/company-warnings';
import { useStore } from '../../store/store-context';
import { FormCard } from './form-card';
import { FormSender } from './form-sender';

export function FormsPage() {
  const { messages, companies, suppressions } = useStore();
  const [state, setState] = useState<'draft' | 'sent'>('draft');
  const [chosenId, setChosenId] = useState<string | null>(null);
  const byId = useMemo(() => new Map(companies.map((c) => [c.id, c])), [companies]);
  const rows = messages.filter((m) => m.channel === 'form' && m.status === (state === 'draft' ? '下書き' : '送信済み'));
  const chosen = rows.find((m) => m.id === chosenId) ?? rows[0];
  const canSend = (companyId: string) => {
    const company = byId.get(companyId);
    return company !== undefined && companyWarnings(company, suppressions).canSend;
  };

  return (
    <>
      <PageHeader
        title="フォーム送信"
        description="AI が作った文章をコピーして、相手の問い合わせフォームに貼り付けて送信します"
        actions={
          <SegmentedControl
            value={state}
            onChange={(v) => setState(v as 'draft' | 'sent')}
            data={[
              { value: 'draft', label: '未送信' },
              { value: 'sent', label: '送信済み' },
            ]}
          />
        }
      />
      <Alert color="blue" icon={<IconInfoCircle size={18} />} mb="md">
        フォームの自動送信は行いません（営業目的の利用を禁止しているサイトがあるため）。内容を確認のうえ手動で送信し、「送信済みにする」で記録してください。
      </Alert>
      {rows.length === 0 ? (
        <Text c="dimmed">該当するフォーム文はありません。</Text>
      ) : (
        <Grid gap="md">
          <Grid.Col span={{ base: 12, md: 4 }}>
            <Stack gap="xs">
              {rows.map((m) => (
                <FormCard
                  key={m.id}
                  message={m}
                  company={byId.get(m.companyId)}
                  chosen={m.id === chosen?.id}
                  onChoose={() => setChosenId(m.id)}
                />
              ))}
            </Stack>
          </Grid.Col>
          <Grid.Col span={{ base: 12, md: 8 }}>
            {chosen && (
              <FormSender key={chosen.id} message={chosen} company={byId.get(chosen.companyId)} canSend={canSend(chosen.companyId)} />
            )}
          </Grid.Col>
        </Grid>
      )}
    </>
  );
}
