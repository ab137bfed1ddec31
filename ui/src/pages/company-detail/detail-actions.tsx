import { Button, Menu, Select } from '@mantine/core';
import { IconBan, IconChevronDown, IconPhone, IconShieldCheck, IconSparkles } from '@tabler/icons-react';
import type { Company } from '../../api/types';
import { kCompanyStatuses } from '../../lib/words';
import { useStore } from '../../store/store-context';

interface Props {
  company: Company;
  callNg: boolean;
  onCall(): void;
  onClearRefusal(): void;
}

/** The header's controls: status, owner, call logging and the less frequent actions. */
export function DetailActions({ company, callNg, onCall, onClearRefusal }: Props) {
  const { users, profiles, updateCompany, generate } = useStore();
  const owners = [...new Set(users.filter((u) => u.active).map((u) => u.name))];
  if (company.owner && !owners.includes(company.owner)) owners.push(company.owner);
  const profile = profiles.find((p) => p.active);
  return (
    <>
      <Select
        w={140}
        aria-label="ステータス"
        data={[...kCompanyStatuses]}
        value={company.status}
        allowDeselect={false}
        onChange={(status) => status && status !== company.status && void updateCompany(company.id, { status })}
      />
      <Select
        w={140}
        aria-label="担当者"
        placeholder="担当者"
        data={owners}
        value={company.owner || null}
        allowDeselect={false}
        onChange={(owner) => owner && owner !== company.owner && void updateCompany(company.id, { owner })}
      />
      <Button leftSection={<IconPhone size={16} />} color={callNg ? 'gray' : undefined} onClick={onCall}>
        架電を記録
      </Button>
      <Menu position="bottom-end">
        <Menu.Target>
          <Button variant="default" rightSection={<IconChevronDown size={14} />}>
            その他
          </Button>
        </Menu.Target>
        <Menu.Dropdown>
          <Menu.Item
            leftSection={<IconSparkles size={14} />}
            disabled={!company.url}
            onClick={() => void generate([company.id], profile?.id)}
          >
            AIで再分析・文面作成
          </Menu.Item>
          <Menu.Item
            color="red"
            leftSection={<IconBan size={14} />}
            onClick={() => void updateCompany(company.id, { unsubscribed: true })}
          >
            配信停止に登録
          </Menu.Item>
          {company.salesRefusal && (
            <Menu.Item leftSection={<IconShieldCheck size={14} />} onClick={onClearRefusal}>
              営業お断り警告を解除（理由を記録）
            </Menu.Item>
          )}
        </Menu.Dropdown>
      </Menu>
    </>
  );
}
