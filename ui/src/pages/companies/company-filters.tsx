import { Group, MultiSelect, Select, TextInput } from '@mantine/core';
import { IconSearch } from '@tabler/icons-react';
import { useMemo } from 'react';
import type { Company, User } from '../../api/types';
import { industriesOf, kLeadSources, kUnassigned, kWarningChoices, type CompanyFilter } from '../../lib/company-filter';
import { kCompanyStatuses } from '../../lib/words';

interface Props {
  filter: CompanyFilter;
  companies: readonly Company[];
  users: readonly User[];
  onChange(filter: CompanyFilter): void;
}

export function CompanyFilters({ filter, companies, users, onChange }: Props) {
  const industries = useMemo(() => industriesOf(companies), [companies]);
  const owners = useMemo(() => [kUnassigned, ...new Set(users.map((u) => u.name))], [users]);
  const set = <K extends keyof CompanyFilter>(key: K) => (value: CompanyFilter[K]) => onChange({ ...filter, [key]: value });
  return (
    <Group gap="xs" mb="sm" wrap="wrap" align="flex-end">
      <TextInput
        w={240}
        placeholder="社名・住所・電話で検索"
        aria-label="社名・住所・電話で検索"
        leftSection={<IconSearch size={16} />}
        value={filter.text}
        onChange={(e) => set('text')(e.currentTarget.value)}
      />
      <MultiSelect
        w={190}
        placeholder="ステータス"
        aria-label="ステータス"
        data={[...kCompanyStatuses]}
        value={[...filter.statuses]}
        onChange={set('statuses')}
        clearable
      />
      <Select w={150} placeholder="業種" aria-label="業種" data={industries} value={filter.industry} onChange={set('industry')} clearable searchable />
      <Select w={130} placeholder="取得元" aria-label="取得元" data={[...kLeadSources]} value={filter.source} onChange={set('source')} clearable />
      <Select w={130} placeholder="担当者" aria-label="担当者" data={owners} value={filter.owner} onChange={set('owner')} clearable />
      <Select w={130} placeholder="警告" aria-label="警告" data={[...kWarningChoices]} value={filter.warning} onChange={set('warning')} clearable />
    </Group>
  );
}
