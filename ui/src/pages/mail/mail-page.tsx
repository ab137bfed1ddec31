import { Button, Group, Tabs } from '@mantine/core';
import { IconChecks, IconSettings } from '@tabler/icons-react';
import { useCallback, useMemo, useState } from 'react';
import { Link } from 'react-router';
import type { Message } from '../../api/types';
import { HeldReplies } from '../../components/held-replies';
import { MailUnsentNotice } from '../../components/mail-unsent-notice';
import { PageHeader } from '../../components/page-header';
import { companyWarnings } from '../../lib/company-warnings';
import { nextSendSlot } from '../../lib/next-send-slot';
import { mayResend } from '../../lib/resend-rules';
import { plannedSendTimes } from '../../lib/send-forecast';
import { showNotice } from '../../store/notify';
import { useStore } from '../../store/store-context';
import { approvalForecast } from './approval-forecast';
import { BulkApproveDialog } from './bulk-approve-dialog';
import { MailTable } from './mail-table';
import { ReviewDrawer } from './review-drawer';
import { RulesBar } from './rules-bar';
import { SendPauseAlert } from './send-pause-alert';

const kTabs = [
  ['下書き', '承認待ち'],
  ['送信予約', '送信予約'],
  ['送信済み', '送信済み'],
  ['失敗', '失敗'],
  ['送信停止', '送信停止'],
] as const;

export function MailPage() {
  const { messages, companies, suppressions, rules, options, approveMessage, resendMessage, cancelMessage, resumeSending } =
    useStore();
  const sendPause = options.sendPause;
  const [status, setStatus] = useState<string>('下書き');
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [reviewId, setReviewId] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [confirming, setConfirming] = useState(false);

  const emails = useMemo(() => messages.filter((m) => m.channel === 'email'), [messages]);
  const byId = useMemo(() => new Map(companies.map((c) => [c.id, c])), [companies]);
  const companyOf = useCallback((id: string) => byId.get(id), [byId]);
  // A message whose company is gone cannot be sent either.
  const sendable = useCallback(
    (m: Message) => {
      const company = byId.get(m.companyId);
      return company !== undefined && companyWarnings(company, suppressions).canSend;
    },
    [byId, suppressions],
  );
  const rows = emails.filter((m) => m.status === status);
  const count = (s: string) => emails.filter((m) => m.status === s).length;
  const chosenDrafts = emails.filter((m) => m.status === '下書き' && selected.has(m.id));
  const reviewed = emails.find((m) => m.id === reviewId) ?? null;

  // Stable callbacks: the memoised rows render again only when their own message changes.
  const toggle = useCallback(
    (id: string) =>
      setSelected((old) => {
        const next = new Set(old);
        if (!next.delete(id)) next.add(id);
        return next;
      }),
    [],
  );
  const review = useCallback((m: Message) => setReviewId(m.id), []);
  const cancel = useCallback((m: Message) => void cancelMessage(m.id), [cancelMessage]);
  const resend = useCallback((m: Message) => void resendMessage(m.id, nextSendSlot(rules)), [resendMessage, rules]);
  const resendable = useCallback((m: Message) => mayResend(m.error), []);
  // Shown times are the queue's own: window, holidays, limits and pauses, behind what waits already.
  const planned = useMemo(() => plannedSendTimes(emails, rules), [emails, rules]);
  const plannedAt = useCallback((m: Message) => planned.get(m.id) ?? m.scheduledAt, [planned]);

  const goDrafts = chosenDrafts.filter(sendable);

  async function approveSelected() {
    const go = chosenDrafts.filter(sendable);
    const left = chosenDrafts.length - go.length;
    setConfirming(false);
    setBusy(true);
    for (const m of go) await approveMessage(m.id, nextSendSlot(rules));
    setBusy(false);
    setSelected(new Set());
    showNotice({
      color: 'teal',
      message: `${go.length} 件を承認し送信予約しました${left ? `（送信不可 ${left} 件を除外）` : ''}`,
    });
  }

  return (
    <>
      <PageHeader
        title="メール配信"
        description="承認したメールを、配信ルールに沿って少しずつ自動送信します（一斉配信はしません）"
        actions={
          <Button component={Link} to="/settings?tab=rules" variant="default" leftSection={<IconSettings size={16} />}>
            配信ルール
          </Button>
        }
      />
      {sendPause && <SendPauseAlert pause={sendPause} onResume={resumeSending} />}
      <MailUnsentNotice />
      <HeldReplies />
      <RulesBar rules={rules} messages={emails} />
      <Tabs
        value={status}
        onChange={(v) => {
          setStatus(v ?? '下書き');
          setSelected(new Set());
        }}
      >
        <Tabs.List mb="md">
          {kTabs.map(([s, label]) => (
            <Tabs.Tab key={s} value={s}>
              {label}（{count(s)}）
            </Tabs.Tab>
          ))}
        </Tabs.List>
      </Tabs>
      {status === '下書き' && chosenDrafts.length > 0 && (
        <Group mb="sm">
          <Button leftSection={<IconChecks size={16} />} loading={busy} onClick={() => setConfirming(true)}>
            選択した {chosenDrafts.length} 件を承認して送信予約
          </Button>
        </Group>
      )}
      <MailTable
        status={status}
        rows={rows}
        companyOf={companyOf}
        sendable={sendable}
        selected={selected}
        onToggle={toggle}
        onReview={review}
        onCancel={cancel}
        plannedAt={plannedAt}
        resendable={resendable}
        onResend={resend}
      />
      {confirming && (
        <BulkApproveDialog
          opened
          count={goDrafts.length}
          leftOut={chosenDrafts.length - goDrafts.length}
          forecast={approvalForecast(rules, emails, goDrafts)}
          busy={busy}
          onConfirm={() => void approveSelected()}
          onClose={() => setConfirming(false)}
        />
      )}
      <ReviewDrawer message={reviewed} canSend={reviewed ? sendable(reviewed) : false} onClose={() => setReviewId(null)} />
    </>
  );
}
