import type { Company, Job, Message, Profile, Service, Snapshot, Suppression } from '../api/types';

export function company(over: Partial<Company> = {}): Company {
  return {
    id: 'c1', name: '株式会社テスト', industry: '製造業', address: '兵庫県神戸市', url: '',
    source: '手入力', sourceDetail: '', trigger: '', status: '未着手', owner: '',
    phones: [], faxes: [], emails: [], forms: [], salesRefusal: '', unsubscribed: false,
    callNg: false, analysis: null, callMemo: null, nextCallAt: '', lastContactAt: '',
    apiCostJpy: 0, createdAt: '2025-01-01T09:00', tags: [], contacts: [], emailSources: [], ...over,
  };
}

export function message(over: Partial<Message> = {}): Message {
  return {
    id: 'm1', companyId: 'c1', channel: 'email', to: '', subject: '', body: '', status: '下書き',
    profileId: '', scheduledAt: '', sentAt: '', approvedBy: '', error: '', ...over,
  };
}

export function job(over: Partial<Job> = {}): Job {
  return {
    id: 'j1', source: 'マップ検索', condition: '神戸 製造業', status: '完了', processed: 0,
    total: 0, found: 0, merged: 0, startedAt: '2025-01-01T09:00', finishedAt: '', costJpy: 0,
    user: '担当者', error: '', kind: 'collect', companyIds: [], ...over,
  };
}

export function suppression(over: Partial<Suppression> = {}): Suppression {
  return { id: 's1', kind: 'メールアドレス', value: '', reason: '手動登録', at: '', user: '', ...over };
}

export function service(key: string, over: Partial<Service> = {}): Service {
  return {
    key, name: key, purpose: '', required: false, guideUrl: '', configured: false, maskedKey: '', lastCheckedAt: '',
    status: '未設定', message: '', oauth: key === 'gmail' || key === 'm365', available: true, ...over,
  };
}

export function profile(over: Partial<Profile> = {}): Profile {
  return {
    id: 'p1', name: '記帳代行', serviceName: '記帳代行', target: '', strengths: [], cta: '', tone: '丁寧かつ簡潔',
    signature: '', active: true, ...over,
  };
}

/** An account whose required set-up all works, but for the services given in `over`. */
export function readyAccount(over: Record<string, Partial<Service>> = {}): Partial<Snapshot> {
  const connected = { configured: true, status: '接続OK' };
  return {
    tenant: { name: '株式会社サンプル', address: '東京都渋谷区道玄坂1-2-3', phone: '03-0000-0000', email: '' },
    profiles: [profile()],
    services: ['serper', 'gemini', 'nta', 'smtp'].map((key) => service(key, { ...connected, ...over[key] })),
  };
}

export function snapshot(over: Partial<Snapshot> = {}): Snapshot {
  return {
    me: { id: 'u1', name: '担当者', email: '', role: '管理者', active: true },
    tenant: { name: '自社', address: '', phone: '', email: '' },
    setupDone: true,
    unsubscribeMode: 'reply',
    companies: [], callLogs: [], messages: [], activities: [], jobs: [], schedules: [],
    profiles: [], suppressions: [], services: [],
    users: [{ id: 'u1', name: '担当者', email: '', role: '管理者', active: true }],
    rules: {
      weekdaysOnly: true, startHour: 9, endHour: 18, perHour: 8, perDay: 40,
      minIntervalSec: 300, maxIntervalSec: 900, approvalRequired: true, autoFooter: true, skipHolidays: false,
    },
    budget: { monthlyJpy: 1000, alertPercent: 80, stopAtLimit: true },
    usage: [],
    teamStats: { days: 7, since: '', rows: [] },
    replyStats: { days: 7, since: '', count: 0 },
    heldReplies: [],
    options: {
      sendVia: 'smtp', bounce: {}, mailTest: {}, model: 'gemini', fallbackModels: [],
      excludedDomains: [], pricing: { usdJpy: 150, geminiModels: {}, serperUsdPerCredit: 0.001 },
    },
    ...over,
  };
}
