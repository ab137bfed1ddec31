// Word lists and defaults of the collection page, in the order they are shown.

export const kKobeWards = [
  '神戸市東灘区',
  '神戸市灘区',
  '神戸市中央区',
  '神戸市兵庫区',
  '神戸市北区',
  '神戸市長田区',
  '神戸市須磨区',
  '神戸市垂水区',
  '神戸市西区',
];

export const kEventKeywords = ['本社移転', '新拠点 開設', '新工場', '営業所 開設', '事務所移転', '新店舗 オープン', '増床'];

export const kTriggers = ['新規設立', '本店移転', '商号変更'];

export const kNewsPeriods = [
  { value: 'day', label: '過去1日' },
  { value: 'week', label: '過去1週間' },
  { value: 'month', label: '過去1か月' },
];

/** Index 0 is Monday, as the server counts. */
export const kWeekdays = ['月', '火', '水', '木', '金', '土', '日'];

export const kJobStatusColors: Record<string, string> = {
  実行中: 'blue',
  完了: 'teal',
  失敗: 'red',
  停止: 'gray',
  待機中: 'yellow',
};

/** The source names the server stores for the three schedulable ways of collecting. */
export const kSources = { places: 'マップ検索', nta: '国税庁API', news: 'ニュース' } as const;

/** News searches per run: areas × events may not exceed this. */
export const kMaxNewsSearches = 30;
