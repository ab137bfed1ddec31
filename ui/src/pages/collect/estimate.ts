// The cost shown before a collection starts, priced as the server books it.
import type { Pricing } from '../../api/types';

/** Tokens one company's analysis and drafts take, on average. */
const kInputTokensPerCompany = 4000;
const kOutputTokensPerCompany = 1300;
const kDefaultModelPrices: [number, number] = [0.3, 2.5];

export interface Estimate {
  searches: number;
  /** Companies the AI may write for: 0 when AI does not run. */
  companies: number;
  searchJpy: number;
  aiJpy: number;
  totalJpy: number;
}

/**
 * Input and output prices per million tokens of a model. Like the server, an entry counts only
 * when it holds exactly two numbers; anything else gets the default prices.
 */
export function modelPrices(pricing: Pricing, model: string): [number, number] {
  const entry: unknown = Object.hasOwn(pricing.geminiModels ?? {}, model) ? pricing.geminiModels[model] : undefined;
  if (Array.isArray(entry) && entry.length === 2 && entry.every((n) => typeof n === 'number' && Number.isFinite(n))) {
    return [entry[0] as number, entry[1] as number];
  }
  return kDefaultModelPrices;
}

export function estimateCost(
  pricing: Pricing,
  model: string,
  work: { searches: number; companies: number; ai: boolean },
): Estimate {
  const rate = pricing.usdJpy;
  const [input, output] = modelPrices(pricing, model);
  const searchJpy = work.searches * pricing.serperUsdPerCredit * rate;
  const perCompany = ((kInputTokensPerCompany * input + kOutputTokensPerCompany * output) / 1_000_000) * rate;
  const companies = work.ai ? work.companies : 0;
  const aiJpy = companies * perCompany;
  return { searches: work.searches, companies, searchJpy, aiJpy, totalJpy: searchJpy + aiJpy };
}

/** Searches and companies of each tab's run. */
export const placesWork = (keywords: number, areas: number, pages: number) => {
  const searches = keywords * areas * pages;
  return { searches, companies: 6 * searches };
};

export const ntaWork = () => ({ searches: 40, companies: 40 });

/** Each news search, plus one official-site search per company found. */
export const newsWork = (areas: number, events: number) => {
  const searches = 2 * areas * events;
  return { searches, companies: searches };
};

export const oneDecimal = (value: number) => value.toFixed(1);

/** The estimate's first line. */
export function estimateLine(e: Estimate): string {
  return `検索 ${e.searches} 回（約${oneDecimal(e.searchJpy)}円） ＋ AI生成 最大${e.companies}社（約${oneDecimal(e.aiJpy)}円）`;
}
