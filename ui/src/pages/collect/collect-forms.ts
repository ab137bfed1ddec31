// The values of the collection tabs, their defaults and the bodies they send.
import type { Profile } from '../../api/types';
import { areaDefaultsFor, type AreaDefaults } from '../../lib/places';
import { kEventKeywords, kKobeWards, kMaxNewsSearches } from './collect-words';
import type { Readiness } from './readiness';

export interface PlacesForm {
  keywords: string[];
  areas: string[];
  pages: number | string;
  excludeBranches: boolean;
  ai: boolean;
  profileId: string;
}

export interface NtaForm {
  prefecture: string;
  triggers: string[];
  days: number | string;
  ai: boolean;
  profileId: string;
}

export interface NewsForm {
  areas: string[];
  events: string[];
  period: string;
  ai: boolean;
  profileId: string;
}

export interface CsvForm {
  file: File | null;
  ai: boolean;
  profileId: string;
}

export function firstActiveProfile(profiles: readonly Profile[]): string {
  return profiles.find((p) => p.active)?.id ?? '';
}

/**
 * The areas a company's own address suggests; none for an address in 兵庫県 or without a known
 * prefecture, where the Kobe defaults stay.
 */
export function homeAreas(address: string): AreaDefaults | undefined {
  const home = areaDefaultsFor(address);
  return home && home.prefecture !== '兵庫県' ? home : undefined;
}

export const placesDefaults = (profileId: string, home?: AreaDefaults): PlacesForm => ({
  keywords: ['運送会社'],
  areas: home ? [...home.places] : [...kKobeWards],
  pages: 1,
  excludeBranches: true,
  ai: true,
  profileId,
});

export const ntaDefaults = (profileId: string, home?: AreaDefaults): NtaForm => ({
  prefecture: home?.prefecture ?? '兵庫県',
  triggers: ['新規設立', '本店移転'],
  days: 7,
  ai: true,
  profileId,
});

export const newsDefaults = (profileId: string, home?: AreaDefaults): NewsForm => ({
  areas: home ? [...home.news] : ['神戸市'],
  events: kEventKeywords.slice(0, 5),
  period: 'week',
  ai: true,
  profileId,
});

export const csvDefaults = (profileId: string): CsvForm => ({ file: null, ai: true, profileId });

/** An empty number field counts as its fallback. */
export const numberOr = (value: number | string, fallback: number) => (typeof value === 'number' ? value : fallback);

export function placesBody(form: PlacesForm, geminiReady: boolean) {
  return {
    keywords: form.keywords,
    areas: form.areas,
    pages: numberOr(form.pages, 1),
    excludeBranches: form.excludeBranches,
    ai: form.ai && geminiReady,
    profileId: form.profileId,
  };
}

export function ntaBody(form: NtaForm, geminiReady: boolean) {
  return {
    prefecture: form.prefecture || '兵庫県',
    triggers: form.triggers,
    days: numberOr(form.days, 7),
    ai: form.ai && geminiReady,
    profileId: form.profileId,
  };
}

export function newsBody(form: NewsForm, geminiReady: boolean) {
  return {
    areas: form.areas,
    events: form.events,
    period: form.period || 'week',
    ai: form.ai && geminiReady,
    profileId: form.profileId,
  };
}

export const newsSearches = (form: NewsForm) => form.areas.length * form.events.length;

export const placesReady = (form: PlacesForm, ready: Readiness) =>
  ready.serper && form.keywords.length > 0 && form.areas.length > 0;

export const ntaReady = (form: NtaForm, ready: Readiness) =>
  ready.nta && form.prefecture !== '' && form.triggers.length > 0;

export const newsReady = (form: NewsForm, ready: Readiness) =>
  ready.serper &&
  ready.gemini &&
  form.areas.length > 0 &&
  form.events.length > 0 &&
  newsSearches(form) <= kMaxNewsSearches;
