// The actions screens call on the shared state: each sends one request, reloads the snapshot and
// reports the outcome as a notification.
import { ApiError, apiJson } from '../api/client';
import type { Budget, Contact, CredentialAnswer, Profile, Rules, Schedule } from '../api/types';
import type { Notify } from './notify';

export interface CompanyInfo {
  name: string;
  address: string;
  phone: string;
  email: string;
  userName: string;
}

export type ContactInput = Omit<Contact, 'id' | 'createdAt'> & { id?: string };

export interface CompanyChange {
  status?: string;
  owner?: string;
  tags?: string[];
  unsubscribed?: boolean;
  /** The reason for clearing the sales-refusal warning; clears it when given. */
  clearReason?: string;
}

export interface CallInput {
  companyId: string;
  phone: string;
  result: string;
  note: string;
  nextAt: string;
}

export interface SuppressionInput {
  kind: string;
  value: string;
  reason: string;
}

export type ScheduleInput = Partial<Omit<Schedule, 'id'>> & { id?: string };
export type ProfileInput = Omit<Profile, 'id'> & { id?: string };
export type CredentialBody = { value: string } | { smtp: Record<string, unknown> } | { pending: true };
export type JobParams = Record<string, unknown>;

export interface Actions {
  reload(): Promise<boolean>;
  saveCompanyInfo(info: CompanyInfo, setupDone?: boolean): Promise<boolean>;
  addNote(companyId: string, text: string): Promise<boolean>;
  saveContact(contact: ContactInput): Promise<boolean>;
  deleteContact(id: string): Promise<boolean>;
  updateCompany(id: string, change: CompanyChange): Promise<boolean>;
  bulkUpdate(ids: string[], change: { status: string } | { owner: string }): Promise<boolean>;
  logCall(call: CallInput): Promise<boolean>;
  editMessage(id: string, subject: string, body: string): Promise<boolean>;
  approveMessage(id: string, scheduledAt: string): Promise<boolean>;
  /** A failed e-mail approved again, into the queue with its limits and checks. */
  resendMessage(id: string, scheduledAt: string): Promise<boolean>;
  cancelMessage(id: string): Promise<boolean>;
  markFormSent(id: string): Promise<boolean>;
  addSuppression(entry: SuppressionInput): Promise<boolean>;
  removeSuppression(id: string): Promise<boolean>;
  startPlacesJob(params: JobParams): Promise<boolean>;
  startNtaJob(params: JobParams): Promise<boolean>;
  startNewsJob(params: JobParams): Promise<boolean>;
  uploadCsv(file: Blob, ai: boolean, profileId: string): Promise<boolean>;
  generate(companyIds: string[], profileId?: string): Promise<boolean>;
  stopJob(id: string): Promise<boolean>;
  saveSchedule(schedule: ScheduleInput): Promise<boolean>;
  deleteSchedule(id: string): Promise<boolean>;
  saveProfile(profile: ProfileInput): Promise<boolean>;
  deleteCredential(key: string): Promise<boolean>;
  saveRules(rules: Rules): Promise<boolean>;
  saveBudget(budget: Budget): Promise<boolean>;
  saveOptions(options: Record<string, unknown>): Promise<boolean>;
  checkBounces(): Promise<boolean>;
  resumeSending(): Promise<boolean>;
  stopAfterReply(heldId: string): Promise<boolean>;
  continueAfterReply(heldId: string): Promise<boolean>;
  sendMailTest(): Promise<boolean>;
  checkMailTest(): Promise<boolean>;
  startOAuth(key: string): Promise<string | undefined>;
  saveCredential(key: string, body: CredentialBody): Promise<CredentialAnswer | undefined>;
  retestCredential(key: string): Promise<CredentialAnswer | undefined>;
}

export function messageOf(error: unknown): string {
  if (error instanceof ApiError || error instanceof Error) return error.message;
  return String(error);
}

const kJobStarted = '収集を開始しました（バックグラウンドで実行します）';

/** Builds the actions around the snapshot reload and the notification sink. */
export function createActions(reload: () => Promise<boolean>, notify: Notify): Actions {
  async function act(request: () => Promise<unknown>, success?: string): Promise<boolean> {
    try {
      await request();
    } catch (error) {
      notify({ color: 'red', title: '操作できませんでした', message: messageOf(error) });
      return false;
    }
    await reload();
    if (success) notify({ color: 'teal', message: success });
    return true;
  }

  const send = (path: string, method: string, body?: object) => () =>
    apiJson(path, body === undefined ? { method } : { method, body });
  const post = (path: string, body: object = {}) => send(path, 'POST', body);
  const put = (path: string, body: object) => send(path, 'PUT', body);
  const del = (path: string) => send(path, 'DELETE');
  const id = encodeURIComponent;

  function credentialNotice(answer: CredentialAnswer, good: readonly string[]): void {
    notify({
      color: good.includes(answer.status) ? 'teal' : 'red',
      title: answer.name,
      message: answer.message || answer.status,
    });
  }

  return {
    reload,
    saveCompanyInfo: (info, setupDone) =>
      act(put('/api/settings/company', setupDone === undefined ? info : { ...info, setupDone }), '保存しました'),
    addNote: (companyId, text) => act(post(`/api/companies/${id(companyId)}/notes`, { detail: text })),
    saveContact: ({ id: contactId, companyId, ...fields }) =>
      act(
        contactId
          ? put(`/api/contacts/${id(contactId)}`, fields)
          : post(`/api/companies/${id(companyId)}/contacts`, fields),
        '連絡先を保存しました',
      ),
    deleteContact: (contactId) => act(del(`/api/contacts/${id(contactId)}`), '連絡先を削除しました'),
    updateCompany: (companyId, change) => {
      const body: Record<string, unknown> = {};
      if (change.status !== undefined) body.status = change.status;
      if (change.owner !== undefined) body.owner = change.owner;
      if (change.tags !== undefined) body.tags = change.tags;
      if (change.unsubscribed !== undefined) body.unsubscribed = change.unsubscribed;
      body.clearSalesRefusal = change.clearReason !== undefined && change.clearReason !== '';
      body.reason = change.clearReason ?? '';
      return act(send(`/api/companies/${id(companyId)}`, 'PATCH', body));
    },
    bulkUpdate: (ids, change) =>
      act(post('/api/companies/bulk', { ids, ...change }), `${ids.length} 社を更新しました`),
    logCall: (call) =>
      act(post(`/api/companies/${id(call.companyId)}/calls`, call), '架電を記録しました'),
    editMessage: (messageId, subject, body) =>
      act(send(`/api/messages/${id(messageId)}`, 'PATCH', { subject, body }), '文面を保存しました'),
    approveMessage: (messageId, scheduledAt) =>
      act(post(`/api/messages/${id(messageId)}/approve`, { scheduledAt })),
    resendMessage: (messageId, scheduledAt) =>
      act(post(`/api/messages/${id(messageId)}/resend`, { scheduledAt }), '再送を承認し送信予約しました'),
    cancelMessage: (messageId) =>
      act(post(`/api/messages/${id(messageId)}/cancel`), '送信予約を取り消しました'),
    markFormSent: (messageId) =>
      act(post(`/api/messages/${id(messageId)}/form-sent`), 'フォーム送信済みとして記録しました'),
    addSuppression: ({ kind, value, reason }) =>
      act(post('/api/suppressions', { kind, value, reason }), '配信停止リストに登録しました'),
    removeSuppression: (entryId) => act(del(`/api/suppressions/${id(entryId)}`)),
    startPlacesJob: (params) => act(post('/api/jobs/places', params), kJobStarted),
    startNtaJob: (params) => act(post('/api/jobs/nta', params), kJobStarted),
    startNewsJob: (params) => act(post('/api/jobs/news', params), kJobStarted),
    uploadCsv: (file, ai, profileId) => {
      const form = new FormData();
      form.append('file', file);
      form.append('ai', ai ? 'true' : 'false');
      form.append('profileId', profileId);
      return act(() => apiJson('/api/jobs/csv', { form }), 'CSVを取り込みました（バックグラウンドで処理します）');
    },
    generate: (companyIds, profileId) =>
      act(
        post('/api/jobs/generate', { companyIds, profileId: profileId ?? '' }),
        'AIによる分析・文面作成を開始しました',
      ),
    stopJob: (jobId) => act(post(`/api/jobs/${id(jobId)}/stop`), 'ジョブを停止します'),
    saveSchedule: ({ id: scheduleId, ...schedule }) =>
      act(
        scheduleId ? put(`/api/schedules/${id(scheduleId)}`, schedule) : post('/api/schedules', schedule),
        '定期実行を保存しました',
      ),
    deleteSchedule: (scheduleId) =>
      act(del(`/api/schedules/${id(scheduleId)}`), '定期実行を削除しました'),
    saveProfile: (profile) =>
      act(
        profile.id ? put(`/api/profiles/${id(profile.id)}`, profile) : post('/api/profiles', profile),
        '提案内容を保存しました',
      ),
    deleteCredential: (key) => act(del(`/api/credentials/${id(key)}`), '登録を解除しました'),
    saveRules: (rules) => act(put('/api/settings/rules', rules), '配信ルールを保存しました'),
    saveBudget: (budget) => act(put('/api/settings/budget', budget), '予算を保存しました'),
    saveOptions: (options) => act(put('/api/settings/options', options), '設定を保存しました'),
    checkBounces: () => act(post('/api/bounces/check'), '受信箱を確認しました'),
    resumeSending: () => act(post('/api/send-queue/resume'), '送信を再開しました'),
    stopAfterReply: (heldId) => act(post(`/api/replies/${id(heldId)}/stop`), '配信停止に登録しました'),
    continueAfterReply: (heldId) => act(post(`/api/replies/${id(heldId)}/continue`), 'このアドレスへの送信を続けます'),
    sendMailTest: () => act(post('/api/mail-test')),
    checkMailTest: () => act(post('/api/mail-test/check')),

    async startOAuth(key) {
      try {
        const answer = await apiJson<{ url: string }>(`/api/oauth/${id(key)}/start`);
        return answer.url;
      } catch (error) {
        notify({ color: 'red', title: '連携を開始できません', message: messageOf(error) });
        return undefined;
      }
    },
    async saveCredential(key, body) {
      let answer: CredentialAnswer;
      try {
        answer = await apiJson<CredentialAnswer>(`/api/credentials/${id(key)}`, { method: 'PUT', body });
      } catch (error) {
        notify({ color: 'red', title: '保存できませんでした', message: messageOf(error) });
        return undefined;
      }
      await reload();
      credentialNotice(answer, ['接続OK', '発行待ち']);
      return answer;
    },
    async retestCredential(key) {
      let answer: CredentialAnswer;
      try {
        answer = await apiJson<CredentialAnswer>(`/api/credentials/${id(key)}/test`, { body: {} });
      } catch (error) {
        notify({ color: 'red', message: messageOf(error) });
        return undefined;
      }
      await reload();
      credentialNotice(answer, ['接続OK']);
      return answer;
    },
  };
}
