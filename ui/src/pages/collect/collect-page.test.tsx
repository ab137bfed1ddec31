import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import type { Service, Snapshot } from '../../api/types';
import { fakeFetch, json, path, type Call } from '../../test/fake-fetch';
import { withTallElements } from '../../test/layout';
import { renderApp } from '../../test/render-app';
import { company, job, snapshot } from '../../test/snapshot-fixture';

const service = (key: string, status: string) => ({ key, name: key, status }) as Service;
const allReady = [service('serper', '接続OK'), service('gemini', '接続OK'), service('nta', '接続OK')];
const profiles = [
  { id: 'p0', name: '休止中', serviceName: '', target: '', strengths: [], cta: '', tone: '', signature: '', active: false },
  { id: 'p1', name: '記帳代行', serviceName: '', target: '', strengths: [], cta: '', tone: '', signature: '', active: true },
];

/** The collection page on a server that answers `answer` to everything but the snapshot. */
function openCollect(over: Partial<Snapshot>, answer: (call: Call) => Response = () => json({})) {
  const state = snapshot({ services: allReady, profiles, ...over });
  const { calls } = fakeFetch((call) => (path(call) === '/api/bootstrap' ? json(state) : answer(call)));
  const view = renderApp({ route: '/collect', initial: state });
  const sent = () => calls.filter((c) => path(c) !== '/api/bootstrap');
  return { ...view, sent };
}

const button = (name: string) => screen.getByRole('button', { name });

// The company list a job's results open is virtualised: give it room for its rows.
withTallElements();

describe('collection tabs', () => {
  it('starts a map-listing collection with the form defaults and the first active profile', async () => {
    const user = userEvent.setup();
    const { sent, notices } = openCollect({});
    expect(screen.getByTestId('estimate')).toHaveTextContent('検索 9 回（約1.4円） ＋ AI生成 最大54社（約36.0円）');
    await user.click(button('収集を開始'));
    await waitFor(() => expect(sent()).toHaveLength(1));
    expect(path(sent()[0]!)).toBe('/api/jobs/places');
    expect(sent()[0]!.body).toEqual({
      keywords: ['運送会社'],
      areas: expect.arrayContaining(['神戸市東灘区', '神戸市西区']) as unknown,
      pages: 1,
      excludeBranches: true,
      ai: true,
      profileId: 'p1',
    });
    await waitFor(() => expect(notices).toContainEqual({ color: 'teal', message: '収集を開始しました（バックグラウンドで実行します）' }));
  });

  it('without Gemini every AI switch is off and disabled, the job starts without AI, and news cannot start', async () => {
    const user = userEvent.setup();
    const { sent } = openCollect({ services: [service('serper', '接続OK'), service('gemini', '未設定')] });
    const ai = screen.getByRole('switch', { name: /取得後にAIで分析/ });
    expect(ai).not.toBeChecked();
    expect(ai).toBeDisabled();
    expect(screen.getByText('Gemini のキーを登録すると使えます')).toBeInTheDocument();
    expect(screen.getByTestId('estimate')).toHaveTextContent('AI生成 最大0社');
    await user.click(button('収集を開始'));
    await waitFor(() => expect(sent()).toHaveLength(1));
    expect(sent()[0]!.body).toMatchObject({ ai: false });

    await user.click(screen.getByRole('tab', { name: 'ニュース（移転・新拠点）' }));
    expect(screen.getByText(/ニュース起点の収集には Serper と Gemini/)).toBeInTheDocument();
    expect(button('収集を開始')).toBeDisabled();
    expect(button('定期実行に登録')).toBeDisabled();
  });

  it('news over 30 searches shows the limit and disables both buttons', async () => {
    const user = userEvent.setup();
    openCollect({});
    await user.click(screen.getByRole('tab', { name: 'ニュース（移転・新拠点）' }));
    const areas = await screen.findByLabelText('地域', { selector: 'input:not([type=hidden])' });
    await user.type(areas, '姫路市{enter}明石市{enter}尼崎市{enter}西宮市{enter}芦屋市{enter}');
    await user.type(screen.getByLabelText('出来事のキーワード', { selector: 'input:not([type=hidden])' }), '増床{enter}');
    expect(screen.getByText('検索回数 = 地域 × キーワード（36回・30回まで）')).toBeInTheDocument();
    expect(screen.getByText('30回以内にしてください')).toBeInTheDocument();
    expect(screen.getByTestId('estimate')).toHaveTextContent('検索 72 回');
    expect(button('収集を開始')).toBeDisabled();
    expect(button('定期実行に登録')).toBeDisabled();
  });

  it('a refused start shows the server text and keeps the form', async () => {
    const user = userEvent.setup();
    const { notices } = openCollect({}, () => json({ detail: '月間予算に達しています' }, 400));
    await user.clear(screen.getByRole('textbox', { name: '1地域あたりのページ数' }));
    await user.type(screen.getByRole('textbox', { name: '1地域あたりのページ数' }), '3');
    await user.click(button('収集を開始'));
    await waitFor(() =>
      expect(notices).toContainEqual({ color: 'red', title: '操作できませんでした', message: '月間予算に達しています' }),
    );
    expect(screen.getByRole('textbox', { name: '1地域あたりのページ数' })).toHaveValue('3');
    expect(screen.getByText('運送会社')).toBeInTheDocument();
    expect(button('収集を開始')).toBeEnabled();
  });

  it('the registry tab names its missing key and the CSV tab needs a file', async () => {
    const user = userEvent.setup();
    openCollect({ services: [service('nta', '発行待ち')] });
    await user.click(screen.getByRole('tab', { name: '新規設立・移転（国税庁）' }));
    expect(screen.getByText(/国税庁アプリケーションIDが未登録/)).toBeInTheDocument();
    expect(screen.getByTestId('estimate')).toHaveTextContent('検索 40 回');
    expect(button('収集を開始')).toBeDisabled();
    await user.click(screen.getByRole('tab', { name: 'CSV取込' }));
    expect(button('取り込む')).toBeDisabled();
    expect(screen.queryByTestId('estimate')).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '定期実行に登録' })).not.toBeInTheDocument();
  });
});

describe('areas', () => {
  const tenant = (address: string) => ({ tenant: { name: '自社', address, phone: '', email: '' } });
  const areaInput = () => screen.getByLabelText('地域', { selector: 'input:not([type=hidden])' });

  it('start from the company address: its ward and central Tokyo, its prefecture, its ward for news', async () => {
    const user = userEvent.setup();
    openCollect(tenant('東京都渋谷区道玄坂1-2-3'));
    for (const ward of ['渋谷区', '千代田区', '中央区', '港区', '新宿区']) expect(screen.getByText(ward)).toBeInTheDocument();
    expect(screen.queryByText('神戸市東灘区')).not.toBeInTheDocument();
    expect(screen.getByTestId('estimate')).toHaveTextContent('検索 5 回');
    await user.click(screen.getByRole('tab', { name: '新規設立・移転（国税庁）' }));
    expect(screen.getByLabelText('都道府県', { selector: 'input:not([type=hidden])' })).toHaveValue('東京都');
    await user.click(screen.getByRole('tab', { name: 'ニュース（移転・新拠点）' }));
    expect(screen.getByText('渋谷区')).toBeInTheDocument();
  });

  it.each(['', '兵庫県姫路市本町68'])('keep the Kobe wards for the address %j', (address) => {
    openCollect(tenant(address));
    expect(screen.getByText('神戸市東灘区')).toBeInTheDocument();
    expect(screen.getByTestId('estimate')).toHaveTextContent('検索 9 回');
  });

  it('take a typed known place in its listed form and refuse an unknown one with its reason, keeping the text', async () => {
    const user = userEvent.setup();
    const { sent } = openCollect({});
    await user.type(areaInput(), '東京都渋谷区{enter}');
    expect(screen.getByText('渋谷区')).toBeInTheDocument();
    await user.type(areaInput(), '渋谷駅前{enter}');
    expect(
      screen.getByText('「渋谷駅前」は地名として見つかりません。都道府県または市区町村の名前で入力してください'),
    ).toBeInTheDocument();
    expect(areaInput()).toHaveValue('渋谷駅前');
    expect(screen.queryByText('渋谷駅前', { selector: '.mantine-Pill-label' })).not.toBeInTheDocument();
    await user.click(button('収集を開始'));
    await waitFor(() => expect(sent()).toHaveLength(1));
    expect((sent()[0]!.body as { areas: string[] }).areas).toHaveLength(10);
    expect((sent()[0]!.body as { areas: string[] }).areas).toContain('渋谷区');
  });

  it('find places by reading anywhere in Japan; Enter takes the first candidate, a click the chosen one', async () => {
    const user = userEvent.setup();
    openCollect({});
    await user.type(areaInput(), 'しぶや{enter}');
    expect(screen.getByText('渋谷区')).toBeInTheDocument();
    await user.type(areaInput(), 'さっぽろしちゅう');
    // The dropdown's opening transition leaves it hidden to the accessibility tree in jsdom.
    const option = screen.getAllByRole('option', { hidden: true }).find((o) => o.textContent?.startsWith('札幌市中央区'));
    expect(option).toHaveTextContent('札幌市中央区北海道・さっぽろしちゅうおうく');
    await user.click(option!);
    expect(screen.getByText('札幌市中央区')).toBeInTheDocument();
    expect(screen.getByTestId('estimate')).toHaveTextContent('検索 11 回');
  });
});

describe('schedules', () => {
  it('registers the tab conditions weekly, and a schedule without a time cannot be sent', async () => {
    const user = userEvent.setup();
    const { sent } = openCollect({});
    await user.click(button('定期実行に登録'));
    const dialog = await screen.findByRole('dialog', { name: '定期実行に登録' });
    expect(within(dialog).getByText('条件: マップ検索 / 運送会社 × 9地域 × 1ページ')).toBeInTheDocument();
    expect(within(dialog).getByRole('textbox', { name: '名前' })).toHaveValue('運送会社（9地域）');
    const time = within(dialog).getByLabelText('時刻');
    await user.clear(time);
    expect(within(dialog).getByRole('button', { name: '登録' })).toBeDisabled();
    await user.type(time, '08:15');
    await user.click(within(dialog).getByRole('button', { name: '登録' }));
    await waitFor(() => expect(sent()).toHaveLength(1));
    expect(path(sent()[0]!)).toBe('/api/schedules');
    expect(sent()[0]!.body).toMatchObject({
      name: '運送会社（9地域）',
      source: 'マップ検索',
      params: { keywords: ['運送会社'], pages: 1, ai: true, profileId: 'p1' },
      frequency: 'weekly',
      weekday: 0,
      time: '08:15',
      enabled: true,
    });
    expect(sent()[0]!.body).not.toHaveProperty('id');
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  });

  it('lists schedules with timing, next run or 停止中, a failed last run in red, and switches one off', async () => {
    const user = userEvent.setup();
    const base = {
      source: 'ニュース', params: { areas: ['神戸市'], events: ['増床'], period: 'day' }, frequency: 'daily',
      weekday: 0, time: '07:00', user: '担当者', lastRunAt: '', lastResult: '',
    };
    const schedules = [
      { ...base, id: 's1', name: '朝のニュース', enabled: true, nextRunAt: '2025-06-11T07:00', lastRunAt: '2025-06-10T07:00', lastResult: '実行できません: Serper のAPIキー' },
      { ...base, id: 's2', name: '止めた分', enabled: false, nextRunAt: '', frequency: 'weekly', weekday: 4 },
    ];
    const { sent } = openCollect({ schedules });
    const [first, second] = screen.getAllByTestId('schedule-row');
    expect(within(first!).getByText('毎日 07:00')).toBeInTheDocument();
    expect(within(first!).getByText('神戸市 / 増床 / 過去1日')).toBeInTheDocument();
    expect(within(first!).getByText('次回 6/11 07:00')).toBeInTheDocument();
    expect(within(first!).getByText('前回 6/10 07:00：実行できません: Serper のAPIキー')).toHaveStyle({ color: 'var(--mantine-color-red-text)' });
    expect(within(second!).getByText('毎週金曜 07:00')).toBeInTheDocument();
    expect(within(second!).getByText('次回 停止中')).toBeInTheDocument();
    await user.click(within(first!).getByRole('switch'));
    await waitFor(() => expect(sent()).toHaveLength(1));
    expect(sent()[0]!.method).toBe('PUT');
    expect(path(sent()[0]!)).toBe('/api/schedules/s1');
    expect(sent()[0]!.body).toMatchObject({ name: '朝のニュース', enabled: false, params: schedules[0]!.params });
  });
});

describe('jobs card', () => {
  it('shows progress without dividing by zero, the counts, the cost, and stops a running job', async () => {
    const user = userEvent.setup();
    const jobs = [
      job({ id: 'j1', status: '実行中', processed: 3, total: 12, found: 5, merged: 2, costJpy: 1.25 }),
      job({ id: 'j2', status: '失敗', total: 0, error: 'LlmFatalError: quota', finishedAt: '2025-01-01T09:30' }),
    ];
    const { sent } = openCollect({ jobs });
    const [running, failed] = screen.getAllByTestId('job-entry');
    expect(within(running!).getByRole('progressbar')).toHaveAttribute('aria-valuenow', '25');
    expect(within(running!).getByText('3/12 件処理 ・ 取得 5 社 ・ 統合 2 社')).toBeInTheDocument();
    expect(within(running!).getByText('API料金 約1.3円')).toBeInTheDocument();
    expect(within(failed!).getByRole('progressbar')).toHaveAttribute('aria-valuenow', '0');
    expect(within(failed!).getByText('0/0 件処理 ・ 取得 0 社')).toBeInTheDocument();
    expect(within(failed!).getByText(/09:30 終了/)).toBeInTheDocument();
    expect(within(failed!).getByText('LlmFatalError: quota')).toBeInTheDocument();
    expect(within(failed!).queryByRole('button', { name: '停止' })).not.toBeInTheDocument();
    await user.click(within(running!).getByRole('button', { name: '停止' }));
    await waitFor(() => expect(sent().map(path)).toEqual(['/api/jobs/j1/stop']));
  });

  it('a finished job leads to its companies, still there, and says what 統合 means', async () => {
    const user = userEvent.setup();
    const companies = [company({ id: 'c1', name: '新規商事' }), company({ id: 'c2', name: '既存運輸' }), company({ id: 'c3', name: '別件工業' })];
    const jobs = [
      job({ id: 'j1', status: '完了', condition: '運送会社 × 5地域 × 1ページ', found: 1, merged: 1, companyIds: ['c1', 'c2', 'gone'] }),
      job({ id: 'j2', status: '実行中', companyIds: ['c3'] }),
    ];
    openCollect({ jobs, companies });
    const [done, running] = screen.getAllByTestId('job-entry');
    expect(within(done!).getByText(/^統合: 登録済みの企業と同じ会社だったため/)).toBeInTheDocument();
    expect(within(running!).queryByRole('link', { name: /結果を見る/ })).not.toBeInTheDocument();
    await user.click(within(done!).getByRole('link', { name: '結果を見る（2社）' }));
    expect(await screen.findByText('収集ジョブ「運送会社 × 5地域 × 1ページ」の結果 2 社（取得 1 社・統合 1 社）')).toBeInTheDocument();
    expect(screen.getByText('新規商事')).toBeInTheDocument();
    expect(screen.getByText('既存運輸')).toBeInTheDocument();
    expect(screen.queryByText('別件工業')).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'すべての企業を表示' }));
    expect(await screen.findByText('別件工業')).toBeInTheDocument();
  });
});
