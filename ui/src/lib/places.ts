/**
 * Every prefecture and municipality of Japan (with the wards of designated cities), as the area
 * fields offer them: searched by name or reading, typed text checked against them, and the default
 * areas of a company address. The list is `places-data.json` (see tools/places/README.md).
 */
import data from './places-data.json';

export interface Place {
  /** What the field shows and the job sends: 「渋谷区」, 「神戸市東灘区」, 「北海道ニセコ町」. */
  value: string;
  prefecture: string;
  /** The name without its district (「ニセコ町」 for 「虻田郡ニセコ町」). */
  name: string;
  /** In hiragana, with the district's reading dropped like the name's. */
  reading: string;
  kind: 'prefecture' | 'city' | 'ward' | 'town';
}

type Entry = [string, string];
const source = data.prefectures as [string, string, Entry[]][];

export const kAllPrefectures: readonly string[] = source.map(([name]) => name);

// Prefectural seats; Tokyo's is 新宿区, where the metropolitan government sits.
const kSeats: Record<string, string> = {
  北海道: '札幌市', 青森県: '青森市', 岩手県: '盛岡市', 宮城県: '仙台市', 秋田県: '秋田市', 山形県: '山形市',
  福島県: '福島市', 茨城県: '水戸市', 栃木県: '宇都宮市', 群馬県: '前橋市', 埼玉県: 'さいたま市', 千葉県: '千葉市',
  東京都: '新宿区', 神奈川県: '横浜市', 新潟県: '新潟市', 富山県: '富山市', 石川県: '金沢市', 福井県: '福井市',
  山梨県: '甲府市', 長野県: '長野市', 岐阜県: '岐阜市', 静岡県: '静岡市', 愛知県: '名古屋市', 三重県: '津市',
  滋賀県: '大津市', 京都府: '京都市', 大阪府: '大阪市', 兵庫県: '神戸市', 奈良県: '奈良市', 和歌山県: '和歌山市',
  鳥取県: '鳥取市', 島根県: '松江市', 岡山県: '岡山市', 広島県: '広島市', 山口県: '山口市', 徳島県: '徳島市',
  香川県: '高松市', 愛媛県: '松山市', 高知県: '高知市', 福岡県: '福岡市', 佐賀県: '佐賀市', 長崎県: '長崎市',
  熊本県: '熊本市', 大分県: '大分市', 宮崎県: '宮崎市', 鹿児島県: '鹿児島市', 沖縄県: '那覇市',
};

/** Full-width, katakana as hiragana, no blanks: how typed text and readings are compared. */
export function foldForSearch(text: string): string {
  return text
    .normalize('NFKC')
    .replace(/[\u30a1-\u30f6]/g, (c) => String.fromCharCode(c.charCodeAt(0) - 0x60))
    .replace(/\s+/g, '');
}

function kindOf(name: string): Place['kind'] {
  if (/市.+区$/.test(name)) return 'ward';
  return /市$/.test(name) || /^[^市]+区$/.test(name) ? 'city' : 'town';
}

// Towns and villages carry their district (郡) in the postal data, and Tokyo's island villages
// their island; people write the municipality alone.
function withoutDistrict(prefecture: string, name: string, reading: string): [string, string] {
  const district = /^(.+?郡)(.+[町村])$/.exec(name);
  if (district?.[2]) {
    const cut = reading.lastIndexOf('ぐん');
    return [district[2], cut > 0 ? reading.slice(cut + 2) : reading];
  }
  const island = prefecture === '東京都' ? /^(.+?島)(.+[町村])$/.exec(name) : null;
  if (island?.[2]) {
    const cut = reading.search(/[じし]ま/);
    return [island[2], cut > 0 ? reading.slice(cut + 2) : reading];
  }
  return [name, reading];
}

/** Typed text less a district between prefecture and town: 「北海道虻田郡ニセコ町」 → 「北海道ニセコ町」. */
const dropDistrict = (text: string) => text.replace(/^(北海道|.{2,3}[都府県])?.+?郡(.+[町村])$/, '$1$2');

function buildPlaces(): Place[] {
  const municipalities = source.flatMap(([prefecture, , entries]) =>
    entries.map(([full, kana]) => {
      const [name, reading] = withoutDistrict(prefecture, full, kana);
      return { prefecture, name, reading, kind: kindOf(full) };
    }),
  );
  const count = new Map<string, number>();
  for (const m of municipalities) count.set(m.name, (count.get(m.name) ?? 0) + 1);
  const prefectures: Place[] = source.map(([name, reading]) => ({
    value: name,
    prefecture: name,
    name,
    reading,
    kind: 'prefecture',
  }));
  // A name found in more than one prefecture (府中市, 池田町) carries its prefecture.
  return [
    ...prefectures,
    ...municipalities.map((m) => ({ ...m, value: count.get(m.name) === 1 ? m.name : m.prefecture + m.name })),
  ];
}

const kPlaces = buildPlaces();
const kByValue = new Map(kPlaces.map((p) => [p.value, p]));
// Names as typed text is compared with them (ニセコ町 → にせこ町).
const kFolded = new Map(kPlaces.map((p) => [p, foldForSearch(p.name)]));
const folded = (p: Place) => kFolded.get(p) ?? p.name;

export function placeByValue(value: string): Place | undefined {
  return kByValue.get(value);
}

const kKindRank: Record<Place['kind'], number> = { prefecture: 0, city: 1, ward: 1, town: 2 };

/**
 * The places whose name, name with prefecture, or reading holds the typed text; names and
 * readings that begin with it first, then prefectures, cities and wards before towns and
 * villages, then list order.
 */
export function searchPlaces(query: string, limit = 50): Place[] {
  const q = foldForSearch(query);
  if (!q) return kPlaces.slice(0, limit);
  const scored: { place: Place; rank: number; order: number }[] = [];
  kPlaces.forEach((place, order) => {
    const name = folded(place);
    const starts = name.startsWith(q) || place.reading.startsWith(q) || place.value.startsWith(q);
    const holds = starts || (place.prefecture + name).includes(q) || place.reading.includes(q);
    if (holds) scored.push({ place, rank: (starts ? 0 : 3) + kKindRank[place.kind], order });
  });
  scored.sort((a, b) => a.rank - b.rank || a.order - b.order);
  return scored.slice(0, limit).map((s) => s.place);
}

export type Resolved = { value: string } | { error: string };

/**
 * A typed place as the area fields take it: the known place it names (by name, with or without
 * its prefecture or district, or by its exact reading), or the sentence that says why not.
 */
export function resolvePlace(typed: string): Resolved {
  const q = foldForSearch(typed);
  if (!q) return { error: '地域を入力してください' };
  const prefecture = kPlaces.find((p) => p.kind === 'prefecture' && p.name === q);
  if (prefecture) return { value: prefecture.value };
  const bare = dropDistrict(q);
  const matches = kPlaces.filter(
    (p) => p.kind !== 'prefecture' && (folded(p) === bare || p.prefecture + folded(p) === bare || p.reading === q),
  );
  if (matches.length === 1 && matches[0]) return { value: matches[0].value };
  if (matches.length > 1) {
    return {
      error: `「${typed.trim()}」は複数あります（${matches.map((m) => m.prefecture).join('・')}）。都道府県名を付けて入力してください（例: ${matches[0]?.prefecture}${matches[0]?.name}）`,
    };
  }
  return { error: `「${typed.trim()}」は地名として見つかりません。都道府県または市区町村の名前で入力してください` };
}

/** The prefecture an address begins with (after any postal code), or empty. */
export function prefectureOf(address: string): string {
  const rest = address.replace(/^\s*〒?\s*\d{3}[-－−‐]?\d{4}\s*/, '').trim();
  return kAllPrefectures.find((p) => rest.startsWith(p)) ?? '';
}

/** The most precise place an address lies in: a ward before its city, else the municipality. */
export function municipalityOf(address: string): Place | undefined {
  const prefecture = prefectureOf(address);
  if (!prefecture) return undefined;
  const rest = address.slice(address.indexOf(prefecture) + prefecture.length).replace(/^\s+/, '');
  // 「虻田郡ニセコ町…」: the town follows its district.
  const forms = [rest, rest.replace(/^[^市区町村]+?郡/, '')];
  let best: Place | undefined;
  for (const p of kPlaces) {
    if (p.prefecture !== prefecture || p.kind === 'prefecture' || !forms.some((f) => f.startsWith(p.name))) continue;
    if (!best || p.name.length > best.name.length) best = p;
  }
  return best;
}

export interface AreaDefaults {
  places: string[];
  news: string[];
  prefecture: string;
}

const cityOfWard = (place: Place) => (place.kind === 'ward' ? /^(.+?市)/.exec(place.name)?.[1] ?? place.name : place.name);

/**
 * The areas the collection forms start with for a company at `address`: the wards of its
 * designated city, or its Tokyo special ward with the four central ones, or its
 * municipality and the prefectural seat; only the seat when the municipality is not recognised.
 * Nothing (the forms keep their own defaults) without a recognised prefecture.
 */
export function areaDefaultsFor(address: string): AreaDefaults | undefined {
  const prefecture = prefectureOf(address);
  if (!prefecture) return undefined;
  const seat = kByValue.get(kSeats[prefecture] ?? '') ?? kByValue.get(prefecture + (kSeats[prefecture] ?? ''));
  const own = municipalityOf(address);
  if (!own) {
    const main = seat?.value ?? prefecture;
    return { places: [main], news: [main], prefecture };
  }
  const city = cityOfWard(own);
  if (own.kind === 'ward') {
    const wards = kPlaces.filter((p) => p.kind === 'ward' && p.prefecture === prefecture && p.name.startsWith(city));
    return { places: wards.map((w) => w.value), news: [city], prefecture };
  }
  if (prefecture === '東京都' && own.kind === 'city' && own.name.endsWith('区')) {
    // Business in the special wards crosses ward lines: its own ward and the central four.
    const centre = ['千代田区', '中央区', '港区', '新宿区'].filter((w) => w !== own.value);
    return { places: [own.value, ...centre], news: [own.value], prefecture };
  }
  const places = seat && seat.value !== own.value ? [own.value, seat.value] : [own.value];
  return { places, news: [own.value], prefecture };
}
