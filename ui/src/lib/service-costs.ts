// The yen a paid outside service costs per unit of work, priced as the server books it.
import type { Pricing } from '../api/types';

/** Tokens one company's analysis and drafts take, on average. */
const kInputTokensPerCompany = 4000;
const kOutputTokensPerCompany = 1300;
const kDefaultModelPrices: [number, number] = [0.3, 2.5];

function modelPrices(pricing: Pricing, model: string): [number, number] {
  const entry: unknown = Object.hasOwn(pricing.geminiModels ?? {}, model) ? pricing.geminiModels[model] : undefined;
  if (Array.isArray(entry) && entry.length === 2 && entry.every((n) => typeof n === 'number' && Number.isFinite(n))) {
    return [entry[0] as number, entry[1] as number];
  }
  return kDefaultModelPrices;
}

/** One search (one credit). */
export const searchYen = (pricing: Pricing): number => pricing.serperUsdPerCredit * pricing.usdJpy;

/** The analysis, drafts and call memo of one company. */
export function companyAiYen(pricing: Pricing, model: string): number {
  const [input, output] = modelPrices(pricing, model);
  return ((kInputTokensPerCompany * input + kOutputTokensPerCompany * output) / 1_000_000) * pricing.usdJpy;
}

/** Yen with at most two decimals, in Japanese digit grouping: 0.15, 1,200. */
export const yenText = (yen: number): string => yen.toLocaleString('ja-JP', { maximumFractionDigits: 2 });
