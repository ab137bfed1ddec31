import { Button, Tabs } from '@mantine/core';
import { useNavigate, useSearchParams } from 'react-router';
import { PageHeader } from '../../components/page-header';
import { AiTab } from './ai-tab';
import { CompanyTab } from './company-tab';
import { CustomTab } from './custom-tab';
import { RulesTab } from './rules-tab';
import { ServicesTab } from './services-tab';

const kTabs = [
  ['services', '外部サービス'],
  ['ai', 'AI・検索'],
  ['rules', '配信ルール'],
  ['custom', '項目のカスタマイズ'],
  ['company', '会社情報'],
] as const;

export function SettingsPage() {
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const asked = params.get('tab');
  const tab = kTabs.some(([value]) => value === asked) ? asked! : 'services';

  return (
    <>
      <PageHeader title="設定" actions={<Button onClick={() => void navigate('/setup')}>初期設定ウィザード</Button>} />
      <Tabs value={tab} onChange={(value) => setParams({ tab: value ?? 'services' }, { replace: true })} keepMounted={false}>
        <Tabs.List mb="md">
          {kTabs.map(([value, label]) => (
            <Tabs.Tab key={value} value={value}>
              {label}
            </Tabs.Tab>
          ))}
        </Tabs.List>
        <Tabs.Panel value="services">
          <ServicesTab />
        </Tabs.Panel>
        <Tabs.Panel value="ai">
          <AiTab />
        </Tabs.Panel>
        <Tabs.Panel value="rules">
          <RulesTab />
        </Tabs.Panel>
        <Tabs.Panel value="custom">
          <CustomTab />
        </Tabs.Panel>
        <Tabs.Panel value="company">
          <CompanyTab />
        </Tabs.Panel>
      </Tabs>
    </>
  );
}
