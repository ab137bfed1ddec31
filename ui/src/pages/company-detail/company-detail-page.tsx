import { Alert, Anchor, Badge, Button, Card, Grid, Group, Stack, Text, Title } from '@mantine/core';
import { IconAlertTriangle, IconArrowLeft } from '@tabler/icons-react';
import { useState } from 'react';
import { Link, useParams } from 'react-router';
import type { Company } from '../../api/types';
import { AnalysisPanel } from '../../components/analysis-panel';
import { CallDialog } from '../../components/call-dialog';
import { PageHeader } from '../../components/page-header';
import { StatusBadge } from '../../components/status-badge';
import { WarningBadges } from '../../components/warning-badges';
import { companyWarnings } from '../../lib/company-warnings';
import { useStore } from '../../store/store-context';
import { ApproveDialog } from './approve-dialog';
import { ClearRefusalDialog } from './clear-refusal-dialog';
import { ContactInfoCard } from './contact-info-card';
import { ContactsCard } from './contacts-card';
import { DetailActions } from './detail-actions';
import { DetailTabs } from './detail-tabs';
import { industryText } from '../../lib/company-industry';

export function CompanyDetailPage() {
  const { id } = useParams();
  const { companies } = useStore();
  const company = companies.find((c) => c.id === id);
  if (!company) {
    return (
      <Stack align="flex-start">
        <Text>企業が見つかりません。</Text>
        <Anchor component={Link} to="/companies">
          一覧へ戻る
        </Anchor>
      </Stack>
    );
  }
  return <CompanyDetail key={company.id} company={company} />;
}

function CompanyDetail({ company }: { company: Company }) {
  const { suppressions } = useStore();
  const warnings = companyWarnings(company, suppressions);
  const [calling, setCalling] = useState(false);
  const [clearing, setClearing] = useState(false);
  const [approving, setApproving] = useState<string | null>(null);

  return (
    <>
      <Button component={Link} to="/companies" variant="subtle" size="xs" leftSection={<IconArrowLeft size={14} />} mb="xs">
        企業一覧
      </Button>
      <PageHeader
        title={<span style={{ overflowWrap: 'anywhere' }}>{company.name}</span>}
        description={<span style={{ overflowWrap: 'anywhere' }}>{`${industryText(company.industry)} ・ ${company.address}`}</span>}
        actions={
          <DetailActions
            company={company}
            callNg={warnings.callNg}
            onCall={() => setCalling(true)}
            onClearRefusal={() => setClearing(true)}
          />
        }
      />
      <Group gap={6} mb="md" wrap="wrap">
        <StatusBadge status={company.status} />
        {company.trigger && (
          <Badge color="grape" variant="light">
            {company.trigger}
          </Badge>
        )}
        <Badge variant="outline" color="gray">
          {company.source}：{company.sourceDetail}
        </Badge>
        {company.tags.map((t) => (
          <Badge key={t} variant="light" color="gray">
            {t}
          </Badge>
        ))}
        <WarningBadges company={company} />
      </Group>
      {company.salesRefusal && (
        <Alert color="orange" icon={<IconAlertTriangle size={18} />} title="営業お断りの表記があります" mb="md">
          <Text size="sm" style={{ overflowWrap: 'anywhere' }}>
            「{company.salesRefusal}」 — メール・フォームは送信できません。架電する場合も慎重に対応してください。
          </Text>
        </Alert>
      )}
      <Grid gap="md">
        <Grid.Col span={{ base: 12, md: 5 }}>
          <Stack>
            <Card withBorder>
              <Group justify="space-between" mb="sm">
                <Title order={5}>架電メモ</Title>
                <Badge variant="light" size="sm">
                  AIがホームページから作成
                </Badge>
              </Group>
              <AnalysisPanel company={company} />
            </Card>
            <ContactInfoCard company={company} />
            <ContactsCard company={company} />
          </Stack>
        </Grid.Col>
        <Grid.Col span={{ base: 12, md: 7 }}>
          <DetailTabs company={company} canSend={warnings.canSend} onApprove={setApproving} />
        </Grid.Col>
      </Grid>
      <CallDialog company={calling ? company : null} onClose={() => setCalling(false)} withScript={false} />
      <ClearRefusalDialog company={company} opened={clearing} onClose={() => setClearing(false)} />
      <ApproveDialog messageId={approving} onClose={() => setApproving(null)} />
    </>
  );
}
