import { describe, expect, it } from 'vitest';
import type { Profile, Service } from '../api/types';
import { itemLine, requiredGaps, setupItems } from './setup-gaps';

const service = (key: string, status: string, message = ''): Service => ({
  key, name: key, purpose: '', required: false, guideUrl: '', configured: status !== '未設定', maskedKey: '',
  lastCheckedAt: '', status, message, oauth: key === 'gmail' || key === 'm365', available: true,
});
const profile = { id: 'p1', name: 'x', serviceName: 'x', target: '', strengths: [], cta: '', tone: '', signature: '', active: true } as Profile;
const tenant = { name: '株式会社サンプル', address: '東京都渋谷区', phone: '03-0000-0000', email: '' };
const allOk = [service('serper', '接続OK'), service('gemini', '接続OK'), service('nta', '未設定'), service('smtp', '接続OK')];

describe('setupItems', () => {
  it('names each failing part with its state and effect, in the wizard order', () => {
    const items = setupItems({
      tenant: { name: '', address: '', phone: '', email: '' },
      services: [service('serper', '接続OK'), service('gemini', 'エラー', '接続できません: 403 API key not valid'), service('nta', '発行待ち'), service('smtp', 'エラー', '接続できません: HostNotFoundError')],
      sendVia: 'smtp',
      profiles: [],
    });
    expect(items.map(itemLine)).toEqual([
      '会社情報: 未入力 — 営業メールに必要な送信者の名称・住所・連絡先が表示できません',
      '企業を探す検索: 接続OK',
      '文面を書くAI: 接続できません — 企業の分析と文面・架電メモを作れません',
      '法人番号の公開データ: 発行待ち — 新しく設立・移転した会社を集められません',
      'メール送信: 接続できません（HostNotFound）— 承認したメールは送信されません',
      '自社サービス: 未登録 — AI が提案内容を知らないため文面を作れません',
    ]);
  });

  const mailCases = [
    { name: 'SMTP connected', sendVia: 'smtp', services: allOk, gaps: [] },
    { name: 'SMTP never registered', sendVia: 'smtp', services: allOk.slice(0, 3), gaps: ['メール送信'] },
    { name: 'Gmail chosen but the sign-in failed, SMTP fine', sendVia: 'gmail', services: [...allOk, service('gmail', 'エラー')], gaps: ['メール送信'] },
    { name: 'Microsoft 365 connected, no SMTP', sendVia: 'm365', services: [...allOk.slice(0, 3), service('m365', '接続OK')], gaps: [] },
  ];
  it.each(mailCases)('the sending account follows the chosen method: $name', ({ sendVia, services, gaps }) => {
    const found = requiredGaps({ tenant, services, sendVia, profiles: [profile] }).map((g) => g.label);
    expect(found).toEqual(gaps);
  });

  it('the registry data is optional and an inactive profile does not count', () => {
    const inactive = { ...profile, active: false };
    expect(requiredGaps({ tenant, services: allOk, sendVia: 'smtp', profiles: [inactive] }).map((g) => g.label)).toEqual(['自社サービス']);
  });
});
