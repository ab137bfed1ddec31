import { describe, expect, it } from 'vitest';
import { areaDefaultsFor, kAllPrefectures, placeByValue, resolvePlace, searchPlaces } from './places';

describe('the place list', () => {
  it('holds all 47 prefectures and the municipalities of each', () => {
    expect(kAllPrefectures).toHaveLength(47);
    expect(kAllPrefectures[0]).toBe('北海道');
    expect(kAllPrefectures[46]).toBe('沖縄県');
    for (const value of ['渋谷区', '神戸市', '神戸市東灘区', '浜松市中央区', '那覇市', 'ニセコ町', '三宅村', '東京都府中市', '広島県府中市']) {
      expect(placeByValue(value), value).toBeDefined();
    }
    expect(placeByValue('府中市')).toBeUndefined();
  });
});

describe('searchPlaces', () => {
  it.each([
    { query: '渋谷', first: '渋谷区' },
    { query: 'しぶや', first: '渋谷区' },
    { query: 'シブヤ', first: '渋谷区' },
    { query: 'ｼﾌﾞﾔ', first: '渋谷区' },
    { query: 'とうきょう', first: '東京都' },
    { query: 'こうべし', first: '神戸市' },
    { query: 'にせこ', first: 'ニセコ町' },
    { query: '東灘', first: '神戸市東灘区' },
    { query: 'よこはま', first: '横浜市' },
  ])('$query finds $first first', ({ query, first }) => {
    expect(searchPlaces(query)[0]?.value).toBe(first);
  });

  it('finds a name anywhere in it and keeps to the limit', () => {
    expect(searchPlaces('中央区', 100).map((p) => p.value)).toEqual(
      expect.arrayContaining(['中央区', '札幌市中央区', '神戸市中央区']),
    );
    expect(searchPlaces('し', 20)).toHaveLength(20);
    expect(searchPlaces('存在しない地名')).toEqual([]);
  });
});

describe('resolvePlace', () => {
  it.each([
    ['渋谷区', '渋谷区'],
    [' 渋谷区 ', '渋谷区'],
    ['東京都渋谷区', '渋谷区'],
    ['しぶやく', '渋谷区'],
    ['神奈川県', '神奈川県'],
    ['北海道虻田郡ニセコ町', 'ニセコ町'],
    ['東京都府中市', '東京都府中市'],
    ['神戸市東灘区', '神戸市東灘区'],
  ])('%s is %s', (typed, value) => {
    expect(resolvePlace(typed)).toEqual({ value });
  });

  it.each([
    ['渋谷駅前', '「渋谷駅前」は地名として見つかりません。都道府県または市区町村の名前で入力してください'],
    ['関西', '「関西」は地名として見つかりません。都道府県または市区町村の名前で入力してください'],
    ['府中市', '「府中市」は複数あります（東京都・広島県）。都道府県名を付けて入力してください（例: 東京都府中市）'],
    ['　', '地域を入力してください'],
  ])('%s is refused', (typed, error) => {
    expect(resolvePlace(typed)).toEqual({ error });
  });
});

describe('areaDefaultsFor', () => {
  it.each([
    {
      address: '東京都渋谷区道玄坂1-2-3',
      defaults: { prefecture: '東京都', places: ['渋谷区', '千代田区', '中央区', '港区', '新宿区'], news: ['渋谷区'] },
    },
    {
      address: '〒060-0001 北海道札幌市中央区北1条西2丁目',
      defaults: { prefecture: '北海道', places: expect.arrayContaining(['札幌市中央区', '札幌市北区']), news: ['札幌市'] },
    },
    { address: '北海道虻田郡ニセコ町字本通1', defaults: { prefecture: '北海道', places: ['ニセコ町', '札幌市'], news: ['ニセコ町'] } },
    { address: '群馬県前橋市大手町1', defaults: { prefecture: '群馬県', places: ['前橋市'], news: ['前橋市'] } },
    { address: '沖縄県どこか1-1', defaults: { prefecture: '沖縄県', places: ['那覇市'], news: ['那覇市'] } },
    { address: '東京都府中市宮西町2', defaults: { prefecture: '東京都', places: ['東京都府中市', '新宿区'], news: ['東京都府中市'] } },
  ])('$address', ({ address, defaults }) => {
    expect(areaDefaultsFor(address)).toEqual(defaults);
  });

  it('gives nothing without a prefecture', () => {
    expect(areaDefaultsFor('')).toBeUndefined();
    expect(areaDefaultsFor('渋谷区道玄坂1')).toBeUndefined();
  });
});
