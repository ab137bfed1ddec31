import { describe, expect, it } from 'vitest';
import type { Pricing } from '../../api/types';
import { estimateCost, estimateLine, modelPrices, newsWork, ntaWork, placesWork } from './estimate';

const pricing = (geminiModels: Record<string, unknown> = {}): Pricing => ({
  usdJpy: 150,
  serperUsdPerCredit: 0.001,
  geminiModels: geminiModels as Pricing['geminiModels'],
});

describe('cost estimate', () => {
  it.each([
    {
      name: 'map listing, 2 keywords × 9 wards × 2 pages, default model prices',
      work: placesWork(2, 9, 2),
      ai: true,
      line: '検索 36 回（約5.4円） ＋ AI生成 最大216社（約144.2円）',
      total: '149.6',
    },
    {
      name: 'the same without AI',
      work: placesWork(2, 9, 2),
      ai: false,
      line: '検索 36 回（約5.4円） ＋ AI生成 最大0社（約0.0円）',
      total: '5.4',
    },
    {
      name: 'registry: 40 searches and 40 companies',
      work: ntaWork(),
      ai: true,
      line: '検索 40 回（約6.0円） ＋ AI生成 最大40社（約26.7円）',
      total: '32.7',
    },
    {
      name: 'news, 6 areas × 6 events: each search plus one site search',
      work: newsWork(6, 6),
      ai: true,
      line: '検索 72 回（約10.8円） ＋ AI生成 最大72社（約48.1円）',
      total: '58.9',
    },
    {
      name: 'nothing to search',
      work: placesWork(0, 9, 1),
      ai: true,
      line: '検索 0 回（約0.0円） ＋ AI生成 最大0社（約0.0円）',
      total: '0.0',
    },
  ])('$name', ({ work, ai, line, total }) => {
    const estimate = estimateCost(pricing(), 'gemini-x', { ...work, ai });
    expect(estimateLine(estimate)).toBe(line);
    expect(estimate.totalJpy.toFixed(1)).toBe(total);
  });

  it('prices the chosen model from its own entry, and the server defaults otherwise', () => {
    const models = pricing({
      priced: [0.1, 0.4],
      oneNumber: [0.1],
      threeNumbers: [0.1, 0.4, 1],
      text: ['0.1', '0.4'],
    });
    expect(modelPrices(models, 'priced')).toEqual([0.1, 0.4]);
    for (const model of ['unknown', 'oneNumber', 'threeNumbers', 'text', 'constructor']) {
      expect(modelPrices(models, model), model).toEqual([0.3, 2.5]);
    }
    // (4000 × 0.1 + 1300 × 0.4) / 1e6 × 150 yen per company
    expect(estimateCost(models, 'priced', { searches: 0, companies: 100, ai: true }).aiJpy).toBeCloseTo(13.8, 10);
  });
});
