import { describe, expect, it } from 'vitest';
import { conditionLabel, scheduleName, timingLabel } from './schedule-labels';

describe('schedule labels', () => {
  it.each([
    [{ frequency: 'weekly', weekday: 0, time: '07:00' }, '毎週月曜 07:00'],
    [{ frequency: 'weekly', weekday: 6, time: '18:30' }, '毎週日曜 18:30'],
    [{ frequency: 'daily', weekday: 3, time: '06:05' }, '毎日 06:05'],
  ])('timing %j reads %s', (schedule, label) => {
    expect(timingLabel(schedule)).toBe(label);
  });

  it.each([
    ['マップ検索', { keywords: ['運送会社', '工務店'], areas: ['a', 'b', 'c'], pages: 2 }, '運送会社・工務店 × 3地域 × 2ページ'],
    ['マップ検索', { keywords: ['歯科医院'], areas: ['a'] }, '歯科医院 × 1地域 × 1ページ'],
    ['ニュース', { areas: ['神戸市', '姫路市'], events: ['本社移転', '新工場'], period: 'month' }, '神戸市・姫路市 / 本社移転・新工場 / 過去1か月'],
    ['ニュース', { areas: ['神戸市'], events: ['増床'] }, '神戸市 / 増床 / 過去1週間'],
    ['国税庁API', { prefecture: '兵庫県', triggers: ['新規設立', '本店移転'], days: 1 }, '兵庫県 / 新規設立・本店移転 / 過去1日'],
    ['国税庁API', { triggers: ['商号変更'] }, ' / 商号変更 / 過去7日'],
  ])('%s %j reads %s', (source, params, label) => {
    expect(conditionLabel(source, params)).toBe(label);
  });

  it.each([
    ['マップ検索', { keywords: ['運送会社', '工務店'], areas: Array(9).fill('x') }, '運送会社・工務店（9地域）'],
    ['ニュース', { areas: ['兵庫県', '神戸市'] }, '兵庫県・神戸市の移転・新拠点ニュース'],
    ['国税庁API', { prefecture: '大阪府' }, '大阪府の新規設立・移転'],
  ])('the dialog names a %s schedule %s', (source, params, name) => {
    expect(scheduleName(source, params)).toBe(name);
  });
});
