import type { Service } from '../../api/types';

export interface Readiness {
  serper: boolean;
  gemini: boolean;
  nta: boolean;
}

/** Which outside services answer with a working key. */
export function readiness(services: readonly Service[]): Readiness {
  const ready = (key: string) => services.some((s) => s.key === key && s.status === '接続OK');
  return { serper: ready('serper'), gemini: ready('gemini'), nta: ready('nta') };
}
