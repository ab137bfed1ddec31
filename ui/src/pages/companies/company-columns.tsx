import { Anchor, Group, Text } from '@mantine/core';
import { IconForms, IconMail, IconPhone } from '@tabler/icons-react';
import type { ReactNode } from 'react';
import { Link } from 'react-router';
import type { Company } from '../../api/types';
import { StatusBadge } from '../../components/status-badge';
import { WarningIcons } from '../../components/warning-icons';
import { industryText } from '../../lib/company-industry';
import type { SortKey } from '../../lib/company-sort';
import { formatTime } from '../../lib/format-time';

export const kOneLine = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' } as const;

export interface CompanyColumn {
  id: string;
  label: string;
  width: number;
  sort?: SortKey;
  /** Shown until the user hides it; the name column cannot be hidden. */
  shownByDefault: boolean;
  cell(c: Company): ReactNode;
}

const count = (Icon: typeof IconPhone, n: number) => (
  <Group gap={2} wrap="nowrap" c={n ? undefined : 'dimmed'}>
    <Icon size={14} aria-hidden />
    <b>{n}</b>
  </Group>
);

// With the default columns the table fits the 1,070 px a 1366 px window leaves beside the navigation.
export const kCompanyColumns: CompanyColumn[] = [
  {
    id: 'name', label: '企業名', width: 235, sort: 'name', shownByDefault: true,
    cell: (c) => (
      <>
        <Group gap={6} wrap="nowrap">
          <Anchor component={Link} to={`/companies/${c.id}`} fw={600} size="sm" style={kOneLine} title={c.name} data-row-link>
            {c.name}
          </Anchor>
          <WarningIcons company={c} />
        </Group>
        <Text size="xs" c="dimmed" style={kOneLine} title={c.address}>
          {c.address}
        </Text>
      </>
    ),
  },
  {
    id: 'phone', label: '電話', width: 125, shownByDefault: true,
    cell: (c) => (
      <Text size="sm" style={kOneLine} title={c.phones.join(' / ')}>
        {c.phones[0] ?? '—'}
        {c.phones.length > 1 && <Text span size="xs" c="dimmed">{` 他${c.phones.length - 1}`}</Text>}
      </Text>
    ),
  },
  {
    id: 'industry', label: '業種', width: 110, shownByDefault: true,
    cell: (c) => (
      <Text size="sm" style={kOneLine} title={industryText(c.industry)}>
        {industryText(c.industry)}
      </Text>
    ),
  },
  {
    id: 'trigger', label: 'きっかけ / 取得元', width: 130, shownByDefault: true,
    cell: (c) => (
      <>
        <Text size="sm" style={kOneLine}>
          {c.trigger || c.source}
        </Text>
        <Text size="xs" c="dimmed" style={kOneLine} title={c.sourceDetail}>
          {c.sourceDetail}
        </Text>
      </>
    ),
  },
  {
    id: 'reach', label: '連絡手段', width: 110, shownByDefault: true,
    cell: (c) => (
      <Group gap={8} wrap="nowrap" aria-label={`電話 ${c.phones.length}・メール ${c.emails.length}・フォーム ${c.forms.length}`}>
        {count(IconPhone, c.phones.length)}
        {count(IconMail, c.emails.length)}
        {count(IconForms, c.forms.length)}
      </Group>
    ),
  },
  { id: 'status', label: 'ステータス', width: 120, sort: 'status', shownByDefault: true, cell: (c) => <StatusBadge status={c.status} /> },
  {
    id: 'owner', label: '担当', width: 80, shownByDefault: true,
    cell: (c) => (
      <Text size="sm" style={kOneLine}>
        {c.owner || '—'}
      </Text>
    ),
  },
  {
    id: 'nextCallAt', label: '次回架電', width: 100, sort: 'nextCallAt', shownByDefault: true,
    cell: (c) => <Text size="sm">{formatTime(c.nextCallAt, 'M/D HH:mm')}</Text>,
  },
  {
    id: 'lastContactAt', label: '最終接触', width: 95, sort: 'lastContactAt', shownByDefault: false,
    cell: (c) => <Text size="sm">{formatTime(c.lastContactAt, 'M/D HH:mm')}</Text>,
  },
  {
    id: 'createdAt', label: '登録日', width: 95, sort: 'createdAt', shownByDefault: false,
    cell: (c) => <Text size="sm">{formatTime(c.createdAt, 'YYYY/M/D')}</Text>,
  },
];
