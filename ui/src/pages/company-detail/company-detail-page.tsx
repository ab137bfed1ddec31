import { Anchor, Text } from '@mantine/core';
import { Link, useParams } from 'react-router';
import { PageHeader } from '../../components/page-header';
import { useStore } from '../../store/store-context';

export function CompanyDetailPage() {
  const { id } = useParams();
  const { companies } = useStore();
  const company = companies.find((c) => c.id === id);
  if (!company) {
    return (
      <Text>
        企業が見つかりません。{' '}
        <Anchor component={Link} to="/companies">
          一覧へ戻る
        </Anchor>
      </Text>
    );
  }
  return (
    <>
      <PageHeader title={company.name} description={`${company.industry} ・ ${company.address}`} />
      <Text c="dimmed">この画面は準備中です。</Text>
    </>
  );
}
