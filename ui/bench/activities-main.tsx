// The benchmark page of the activity history (bench/ui/activities.mjs builds it): the real page
// over a generated account of ?n= activities; `commits` holds the time of every change to the
// document (React's Profiler is silent in production builds).
import '@mantine/core/styles.css';
import { MantineProvider } from '@mantine/core';
import { createRoot } from 'react-dom/client';
import { MemoryRouter } from 'react-router';
import type { Activity, Company } from '../src/api/types';
import { theme } from '../src/app/theme';
import { kActivityTypes } from '../src/lib/words';
import { ActivitiesPage } from '../src/pages/activities/activities-page';
import { createActions } from '../src/store/actions';
import { StoreContext } from '../src/store/store-context';
import { snapshot } from '../src/test/snapshot-fixture';

declare global {
  interface Window {
    commits: number[];
  }
}

const count = Number(new URLSearchParams(location.search).get('n') ?? '1000');
const kPlaces = ['神戸', '姫路', '明石', '西宮', '尼崎', '芦屋', '加古川', '宝塚'];
const kTrades = ['運送', '精工', '商事', '建設', '食品', '電機', '化成', '物流'];
const companies: Company[] = Array.from({ length: 2000 }, (_, i) => ({
  ...snapshot().companies[0]!,
  id: `c${i}`,
  name: `株式会社${kPlaces[i % 8]}${kTrades[(i >> 3) % 8]}${i}`,
}));
const details = ['架電: 不在', 'メール「新サービスのご案内」を承認', 'ステータスを 未着手 → アプローチ中', 'メモを追加: 来週に再連絡', 'CSV取込で登録'];
const users = ['山田', '佐藤', '鈴木', 'システム'];
const activities: Activity[] = Array.from({ length: count }, (_, i) => ({
  id: `a${i}`,
  companyId: i % 5 === 0 ? null : `c${i % companies.length}`,
  at: `2025-${String(1 + (i % 12)).padStart(2, '0')}-${String(1 + (i % 28)).padStart(2, '0')}T${String(i % 24).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}`,
  user: users[i % users.length]!,
  type: kActivityTypes[i % kActivityTypes.length]!,
  detail: `${details[i % details.length]}（${i}）`,
}));

const state = snapshot({ companies, activities });
const store = { ...state, currentUser: '山田', ...createActions(async () => true, () => {}) };
window.commits = [];
new MutationObserver(() => window.commits.push(performance.now())).observe(document.getElementById('root')!, {
  subtree: true,
  childList: true,
  characterData: true,
  attributes: true,
});

createRoot(document.getElementById('root')!).render(
  <MantineProvider theme={theme}>
    <MemoryRouter>
      <StoreContext.Provider value={store}>
        <ActivitiesPage />
      </StoreContext.Provider>
    </MemoryRouter>
  </MantineProvider>,
);
