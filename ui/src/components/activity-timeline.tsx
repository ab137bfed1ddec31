import { Badge, Group, Text, Timeline } from '@mantine/core';
import {
  IconAddressBook,
  IconBan,
  IconChecklist,
  IconDownload,
  IconFileText,
  IconMail,
  IconMailForward,
  IconMessageReply,
  IconNote,
  IconPhone,
  IconRadar,
  IconRefresh,
  IconSettings,
  IconShieldCheck,
  IconSparkles,
  IconUserShare,
  type Icon,
} from '@tabler/icons-react';
import { memo, useMemo } from 'react';
import type { Activity } from '../api/types';
import { formatTime } from '../lib/format-time';
import { useStore } from '../store/store-context';

const kIcons: Record<string, Icon> = {
  収集: IconRadar,
  AI生成: IconSparkles,
  架電: IconPhone,
  メール承認: IconChecklist,
  メール送信: IconMail,
  返信: IconMessageReply,
  フォーム送信: IconMailForward,
  ステータス変更: IconRefresh,
  担当変更: IconUserShare,
  メモ: IconNote,
  配信停止: IconBan,
  警告解除: IconShieldCheck,
  設定変更: IconSettings,
  データ出力: IconDownload,
  連絡先: IconAddressBook,
};

interface Props {
  activities: readonly Activity[];
  showCompany?: boolean;
}

export function ActivityTimeline({ activities, showCompany = false }: Props) {
  const { companies } = useStore();
  const names = useMemo(() => {
    const map = new Map<string, string>();
    if (showCompany) for (const c of companies) map.set(c.id, c.name);
    return map;
  }, [companies, showCompany]);

  if (activities.length === 0) return <Text c="dimmed">履歴はまだありません。</Text>;
  return (
    <Timeline bulletSize={24} lineWidth={2}>
      {activities.map((a) => (
        <Timeline.Item
          key={a.id}
          bullet={<ActivityIcon type={a.type} />}
          title={<ActivityTitle type={a.type} company={a.companyId ? names.get(a.companyId) : undefined} />}
        >
          <ActivityBody activity={a} />
        </Timeline.Item>
      ))}
    </Timeline>
  );
}

export function ActivityIcon({ type }: { type: string }) {
  const Glyph = kIcons[type] ?? IconFileText;
  return <Glyph size={14} />;
}

export function ActivityTitle({ type, company }: { type: string; company: string | undefined }) {
  return (
    <Group gap={6}>
      <Badge size="sm" variant="light">
        {type}
      </Badge>
      {company !== undefined && (
        <Text size="sm" fw={700}>
          {company}
        </Text>
      )}
    </Group>
  );
}

export const ActivityBody = memo(function ActivityBody({ activity }: { activity: Activity }) {
  return (
    <>
      <Text size="sm">{activity.detail}</Text>
      <Text size="xs" c="dimmed" mt={2}>
        {formatTime(activity.at)} ・ {activity.user}
      </Text>
    </>
  );
});
