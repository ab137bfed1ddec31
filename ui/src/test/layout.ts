import { afterAll, beforeAll } from 'vitest';

/**
 * jsdom lays nothing out, so scroll containers measure 0 px and virtualised lists would show no
 * rows. Gives every element a height for the tests of the calling file.
 */
export function withTallElements(height = 4000): void {
  const original = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'clientHeight');
  beforeAll(() => {
    Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: () => height });
  });
  afterAll(() => {
    if (original) Object.defineProperty(HTMLElement.prototype, 'clientHeight', original);
  });
}
