// The JSON shapes of the local server's answers, as the bootstrap snapshot carries them.

export interface User {
  id: string;
  name: string;
  email: string;
  role: string;
  active: boolean;
}

export interface Contact {
  id: string;
  companyId: string;
  name: string;
  department: string;
  title: string;
  phone: string;
  email: string;
  note: string;
  createdAt: string;
}

export interface Analysis {
  industry?: string;
  summary?: string;
  services?: string[];
  customers?: string;
  features?: string[];
  painPoints?: string[];
  confidence?: string;
}

export interface CallMemo {
  opening?: string;
  points?: string[];
  questions?: string[];
  caution?: string;
}

/** Where an address of a company was read: the site page and the time of the reading. */
export interface EmailSource {
  email: string;
  pageUrl: string;
  foundAt: string;
}

export interface Company {
  id: string;
  name: string;
  industry: string;
  address: string;
  url: string;
  source: string;
  sourceDetail: string;
  trigger: string;
  status: string;
  owner: string;
  phones: string[];
  faxes: string[];
  emails: string[];
  forms: string[];
  salesRefusal: string;
  unsubscribed: boolean;
  callNg: boolean;
  analysis: Analysis | null;
  callMemo: CallMemo | null;
  nextCallAt: string;
  lastContactAt: string;
  apiCostJpy: number;
  createdAt: string;
  tags: string[];
  contacts: Contact[];
  /** Sources of the addresses read from sites; a typed address has none. */
  emailSources: EmailSource[];
}

export interface CallLog {
  id: string;
  companyId: string;
  at: string;
  user: string;
  phone: string;
  result: string;
  note: string;
  nextAt: string;
}

export interface Message {
  id: string;
  companyId: string;
  channel: 'email' | 'form' | string;
  to: string;
  subject: string;
  body: string;
  status: string;
  profileId: string;
  scheduledAt: string;
  sentAt: string;
  approvedBy: string;
  error: string;
}

export interface Activity {
  id: string;
  companyId: string | null;
  at: string;
  user: string;
  type: string;
  detail: string;
}

export interface Job {
  id: string;
  source: string;
  condition: string;
  status: string;
  processed: number;
  total: number;
  found: number;
  merged: number;
  startedAt: string;
  finishedAt: string;
  costJpy: number;
  user: string;
  error: string;
  kind: string;
  /** The companies a collection stored or merged into (some may have been deleted since). */
  companyIds: string[];
}

export interface Schedule {
  id: string;
  name: string;
  source: string;
  params: Record<string, unknown>;
  frequency: string;
  weekday: number;
  time: string;
  enabled: boolean;
  lastRunAt: string;
  nextRunAt: string;
  user: string;
  lastResult: string;
}

export interface Profile {
  id: string;
  name: string;
  serviceName: string;
  target: string;
  strengths: string[];
  cta: string;
  tone: string;
  signature: string;
  active: boolean;
}

export interface Suppression {
  id: string;
  kind: string;
  value: string;
  reason: string;
  at: string;
  user: string;
}

export interface Service {
  key: string;
  name: string;
  purpose: string;
  required: boolean;
  guideUrl: string;
  configured: boolean;
  maskedKey: string;
  lastCheckedAt: string;
  status: string;
  message: string;
  oauth: boolean;
  available: boolean;
}

export interface Rules {
  weekdaysOnly: boolean;
  startHour: number;
  endHour: number;
  perHour: number;
  perDay: number;
  minIntervalSec: number;
  maxIntervalSec: number;
  approvalRequired: boolean;
  autoFooter: boolean;
  /** No mail on holidays nor December 29 – January 3. */
  skipHolidays: boolean;
}

export interface Budget {
  monthlyJpy: number;
  alertPercent: number;
  stopAtLimit: boolean;
}

export interface UsageRow {
  month: string;
  service: string;
  calls: number;
  units: number;
  unit: string;
  jpy: number;
}

export interface TeamStatsRow {
  user: string;
  total: number;
  appointments: number;
  calls: number;
  mailsApproved: number;
  formsSent: number;
  statusChanges: number;
}

export interface TeamStats {
  days: number;
  since: string;
  rows: TeamStatsRow[];
}

/** Replies of the last `days` days that did not ask to stop (activities of type 返信). */
export interface ReplyStats {
  days: number;
  since: string;
  count: number;
}

/** A reply that may ask to stop mail, held until the user decides; no mail goes to its addresses meanwhile. */
export interface HeldReply {
  id: string;
  /** Empty when the company is gone. */
  companyId: string;
  messageId: string;
  /** The recipient of the mail that was answered. */
  address: string;
  /** Who replied. */
  from: string;
  subject: string;
  /** The reply's own words. */
  text: string;
  receivedAt: string;
  /** The language model's one line, when it was asked and could not decide either. */
  modelReason: string;
}

export interface Pricing {
  usdJpy: number;
  geminiModels: Record<string, [number, number]>;
  serperUsdPerCredit: number;
}

export interface Options {
  sendVia: string;
  bounce: { checkedAt?: string; error?: string; found?: number; lastFound?: unknown };
  mailTest: { to?: string; sentAt?: string; status?: string; error?: string; receivedAt?: string };
  model: string;
  fallbackModels: string[];
  excludedDomains: string[];
  breakerBounceCount?: number;
  breakerBounceWindow?: number;
  breakerFailureStreak?: number;
  /** null (or absent) while sending runs. */
  sendPause?: SendPause | null;
  pricing: Pricing;
}

/** The tenant's sending paused by the circuit breaker, with why and since when. */
export interface SendPause {
  reason: string;
  pausedAt: string;
}

export interface Tenant {
  name: string;
  address: string;
  phone: string;
  email: string;
}

/** The whole account as GET /api/bootstrap answers it. */
export interface Snapshot {
  me: User;
  tenant: Tenant;
  setupDone: boolean;
  unsubscribeMode: string;
  companies: Company[];
  callLogs: CallLog[];
  messages: Message[];
  activities: Activity[];
  jobs: Job[];
  schedules: Schedule[];
  profiles: Profile[];
  suppressions: Suppression[];
  services: Service[];
  users: User[];
  rules: Rules;
  budget: Budget;
  usage: UsageRow[];
  teamStats: TeamStats;
  options: Options;
  replyStats: ReplyStats;
  heldReplies: HeldReply[];
}

/** What a credential save or test answers (a service view). */
export type CredentialAnswer = Service;
