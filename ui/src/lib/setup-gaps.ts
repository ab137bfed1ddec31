// What of the set-up works and what does not, with what each gap stops, for the wizard's last
// screen, the banner and the approval dialogs.
import type { Profile, Service, Snapshot, Tenant } from '../api/types';

export interface SetupItem {
  /** The wizard step that sets it up. */
  step: number;
  label: string;
  ok: boolean;
  /** A gap in a required item keeps the banner up. */
  required: boolean;
  /** The state in a few words: 「接続OK」, 「未登録」, 「接続できません（HostNotFound）」. */
  state: string;
  /** What does not happen while it is missing. */
  effect: string;
}

export interface SetupFacts {
  tenant: Tenant;
  services: Service[];
  sendVia: string;
  profiles: Profile[];
}

/** The error kind of a failed connection test (「接続できません: HostNotFoundError」 → HostNotFound). */
function failureKind(message: string): string {
  const kind = /接続できません[:：]\s*([A-Za-z]+)/.exec(message)?.[1];
  return kind ? kind.replace(/Error$/, '') : '';
}

function credentialState(service: Service | undefined): { ok: boolean; state: string } {
  const status = service?.status ?? '未設定';
  if (status === '接続OK') return { ok: true, state: '接続OK' };
  if (status === '発行待ち') return { ok: false, state: '発行待ち' };
  if (status === 'エラー') {
    const kind = failureKind(service?.message ?? '');
    return { ok: false, state: kind ? `接続できません（${kind}）` : '接続できません' };
  }
  return { ok: false, state: '未登録' };
}

/** The mail account that sends: the SMTP account or the connected Google / Microsoft sign-in. */
export function sendingService(services: Service[], sendVia: string): Service | undefined {
  return services.find((s) => s.key === (sendVia === 'gmail' || sendVia === 'm365' ? sendVia : 'smtp'));
}

export function mailItem({ services, sendVia }: Pick<SetupFacts, 'services' | 'sendVia'>): SetupItem {
  return {
    step: 4,
    label: 'メール送信',
    required: true,
    effect: '承認したメールは送信されません',
    ...credentialState(sendingService(services, sendVia)),
  };
}

function keyItem(services: Service[], key: string, item: Omit<SetupItem, 'ok' | 'state'>): SetupItem {
  return { ...item, ...credentialState(services.find((s) => s.key === key)) };
}

export const factsOf = (snapshot: Snapshot): SetupFacts => ({
  tenant: snapshot.tenant, services: snapshot.services, sendVia: snapshot.options.sendVia, profiles: snapshot.profiles,
});

/** Every part of the set-up in the wizard's order. */
export function setupItems(facts: SetupFacts): SetupItem[] {
  const { tenant, services, profiles } = facts;
  const senderOk = tenant.name.trim() !== '' && tenant.address.trim() !== '' && (tenant.phone.trim() !== '' || tenant.email.trim() !== '');
  const profileOk = profiles.some((p) => p.active);
  return [
    {
      step: 0, label: '会社情報', required: true, ok: senderOk, state: senderOk ? '入力済み' : '未入力',
      effect: '営業メールに必要な送信者の名称・住所・連絡先が表示できません',
    },
    keyItem(services, 'serper', { step: 1, label: '企業を探す検索', required: true, effect: 'マップ検索・ニュースで企業を集められません' }),
    keyItem(services, 'gemini', { step: 2, label: '文面を書くAI', required: true, effect: '企業の分析と文面・架電メモを作れません' }),
    keyItem(services, 'nta', { step: 3, label: '法人番号の公開データ', required: false, effect: '新しく設立・移転した会社を集められません' }),
    mailItem(facts),
    {
      step: 5, label: '自社サービス', required: true, ok: profileOk, state: profileOk ? '登録済み' : '未登録',
      effect: 'AI が提案内容を知らないため文面を作れません',
    },
  ];
}

/** 「メール送信: 接続できません（HostNotFound）— 承認したメールは送信されません」 */
export function itemLine(item: SetupItem): string {
  if (item.ok) return `${item.label}: ${item.state}`;
  // A closing full-width bracket already leaves room before the dash.
  const gap = item.state.endsWith('）') ? '' : ' ';
  return `${item.label}: ${item.state}${gap}— ${item.effect}`;
}

/** The required parts that do not work yet. */
export function requiredGaps(facts: SetupFacts): SetupItem[] {
  return setupItems(facts).filter((item) => item.required && !item.ok);
}
