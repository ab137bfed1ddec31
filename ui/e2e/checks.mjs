// The browser tests' assertions: a condition with its message, and a locator that must show.

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

/** Waits until `locator` is visible; fails after `timeout` ms. */
export async function expectVisible(locator, timeout = 10000) {
  await locator.waitFor({ state: 'visible', timeout });
}
