/**
 * Japanese public holidays by the rules of the holiday law, the same calculation the server's
 * sending window uses: named days with the dates each had over the years, the equinox days by the
 * astronomical approximation, substitute holidays, the day between two holidays and the one-off days.
 * Dates are "YYYY-MM-DD".
 */

export interface Holiday {
  date: string;
  name: string;
}

const kDay = 86_400_000;

function iso(y: number, m: number, d: number): string {
  return new Date(Date.UTC(y, m - 1, d)).toISOString().slice(0, 10);
}

function weekdayOf(date: string): number {
  return new Date(`${date}T00:00:00Z`).getUTCDay();
}

function nextDay(date: string): string {
  return new Date(Date.parse(`${date}T00:00:00Z`) + kDay).toISOString().slice(0, 10);
}

function nthMonday(y: number, m: number, n: number): string {
  const first = new Date(Date.UTC(y, m - 1, 1)).getUTCDay();
  return iso(y, m, 1 + ((8 - first) % 7) + 7 * (n - 1));
}

// The leap-year term truncates toward zero, as the published formula does.
function equinox(y: number, before1980: number, from1980: number, from2100: number): number {
  const drift = 0.242194 * (y - 1980);
  if (y >= 2100) return Math.floor(from2100 + drift - Math.trunc((y - 1980) / 4));
  if (y >= 1980) return Math.floor(from1980 + drift - Math.trunc((y - 1980) / 4));
  return Math.floor(before1980 + drift - Math.trunc((y - 1983) / 4));
}

function namedDays(y: number): Holiday[] {
  const out: Holiday[] = [];
  const add = (date: string, name: string) => out.push({ date, name });
  add(iso(y, 1, 1), '元日');
  add(y <= 1999 ? iso(y, 1, 15) : nthMonday(y, 1, 2), '成人の日');
  if (y >= 1967) add(iso(y, 2, 11), '建国記念の日');
  if (y >= 2020) add(iso(y, 2, 23), '天皇誕生日');
  add(iso(y, 3, equinox(y, 20.8357, 20.8431, 21.851)), '春分の日');
  if (y <= 1988) add(iso(y, 4, 29), '天皇誕生日');
  else if (y <= 2006) add(iso(y, 4, 29), 'みどりの日');
  else add(iso(y, 4, 29), '昭和の日');
  add(iso(y, 5, 3), '憲法記念日');
  if (y >= 2007) add(iso(y, 5, 4), 'みどりの日');
  add(iso(y, 5, 5), 'こどもの日');
  // The 2020 and 2021 Games moved three days into July and August.
  if (y === 2020) add(iso(y, 7, 23), '海の日');
  else if (y === 2021) add(iso(y, 7, 22), '海の日');
  else if (y >= 2003) add(nthMonday(y, 7, 3), '海の日');
  else if (y >= 1996) add(iso(y, 7, 20), '海の日');
  if (y === 2020) add(iso(y, 7, 24), 'スポーツの日');
  if (y === 2021) add(iso(y, 7, 23), 'スポーツの日');
  if (y === 2020) add(iso(y, 8, 10), '山の日');
  else if (y === 2021) add(iso(y, 8, 8), '山の日');
  else if (y >= 2016) add(iso(y, 8, 11), '山の日');
  if (y >= 2003) add(nthMonday(y, 9, 3), '敬老の日');
  else if (y >= 1966) add(iso(y, 9, 15), '敬老の日');
  add(iso(y, 9, equinox(y, 23.2588, 23.2488, 24.2488)), '秋分の日');
  if (y >= 2022) add(nthMonday(y, 10, 2), 'スポーツの日');
  else if (y === 2019) add(nthMonday(y, 10, 2), '体育の日（スポーツの日）');
  else if (y >= 2000 && y <= 2018) add(nthMonday(y, 10, 2), '体育の日');
  else if (y >= 1966 && y <= 1999) add(iso(y, 10, 10), '体育の日');
  add(iso(y, 11, 3), '文化の日');
  add(iso(y, 11, 23), '勤労感謝の日');
  if (y >= 1989 && y <= 2018) add(iso(y, 12, 23), '天皇誕生日');

  if (y === 1959) add('1959-04-10', '結婚の儀');
  if (y === 1989) add('1989-02-24', '大喪の礼');
  if (y === 1990) add('1990-11-12', '即位礼正殿の儀');
  if (y === 1993) add('1993-06-09', '結婚の儀');
  if (y === 2019) add('2019-05-01', '休日（祝日扱い）');
  if (y === 2019) add('2019-10-22', '休日（祝日扱い）');
  return out;
}

function computeYear(y: number): Holiday[] {
  const named = namedDays(y);
  const isNamed = new Set(named.map((h) => h.date));
  const substitutes = new Set<string>();
  // 振替休日 from 1973-04-12: the next day, since 2007 the first following day that is no named day.
  for (const h of named) {
    if (weekdayOf(h.date) !== 0 || h.date < '1973-04-12') continue;
    let day = nextDay(h.date);
    if (y >= 2007) while (isNamed.has(day)) day = nextDay(day);
    else if (isNamed.has(day)) continue;
    substitutes.add(day);
  }
  // 国民の休日 from 1986: an ordinary day between two named days; until 2006 not on a Sunday.
  const between = new Set<string>();
  if (y >= 1986) {
    for (const h of named) {
      const day = nextDay(h.date);
      if (!isNamed.has(nextDay(day)) || isNamed.has(day) || substitutes.has(day)) continue;
      if (y < 2007 && weekdayOf(day) === 0) continue;
      between.add(day);
    }
  }
  const rest = [...substitutes, ...between].map((date) => ({ date, name: '休日' }));
  return [...named, ...rest].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

const cache = new Map<number, readonly Holiday[]>();

/** Every holiday of the year in date order, computed once. */
export function holidaysOf(year: number): readonly Holiday[] {
  let days = cache.get(year);
  if (!days) {
    days = computeYear(year);
    cache.set(year, days);
  }
  return days;
}

/** A holiday, or a day of the December 29 – January 3 break: no mail when the rule says so. */
export function isRestDay(date: string): boolean {
  const md = date.slice(5);
  if (md >= '12-29' || md <= '01-03') return true;
  return holidaysOf(Number(date.slice(0, 4))).some((h) => h.date === date);
}
