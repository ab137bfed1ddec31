import type { NavBadges } from '../lib/nav-badges';

export interface NavItem {
  route: string;
  label: string;
  badge?: keyof NavBadges;
}

export interface NavGroup {
  heading?: string;
  items: NavItem[];
}

export const kNavigation: NavGroup[] = [
  { items: [{ route: '/', label: 'ダッシュボード' }] },
  {
    heading: '営業',
    items: [
      { route: '/companies', label: '企業一覧' },
      { route: '/calls', label: '架電リスト', badge: 'calls' },
      { route: '/mail', label: 'メール配信', badge: 'mail' },
      { route: '/forms', label: 'フォーム送信', badge: 'forms' },
    ],
  },
  { heading: 'リード', items: [{ route: '/collect', label: 'リード収集', badge: 'collect' }] },
  {
    heading: '管理',
    items: [
      { route: '/profiles', label: '自社サービス（提案内容）' },
      { route: '/suppressions', label: '配信停止・お断り' },
      { route: '/usage', label: 'API利用料金' },
      { route: '/reports', label: 'レポート' },
      { route: '/activities', label: '活動履歴' },
      { route: '/settings', label: '設定' },
    ],
  },
];

/** "/" is current only on an exact match; every other item for its whole subtree. */
export function isCurrent(route: string, path: string): boolean {
  return route === '/' ? path === '/' : path.startsWith(route);
}
