import { describe, expect, it, vi } from 'vitest';
import { waitForServer } from './startup';

describe('waitForServer', () => {
  it('stops at the first answer (the 10th try)', async () => {
    let tries = 0;
    const ping = vi.fn(async () => {
      tries += 1;
      if (tries < 10) throw new Error('down');
    });
    const pause = vi.fn(async () => {});
    expect(await waitForServer(ping, pause)).toBe(true);
    expect(ping).toHaveBeenCalledTimes(10);
    expect(pause).toHaveBeenCalledTimes(9);
    expect(pause).toHaveBeenCalledWith(500);
  });

  it('gives up after exactly 60 failures', async () => {
    const ping = vi.fn(async () => Promise.reject(new Error('down')));
    expect(await waitForServer(ping, async () => {})).toBe(false);
    expect(ping).toHaveBeenCalledTimes(60);
  });
});
