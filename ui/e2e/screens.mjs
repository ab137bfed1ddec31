// Pages of the interface in the browser: opening one in a window size and colour scheme, the
// frame's heading and navigation, and screenshots, by name or once in each look a screen is
// checked in (wide and narrow window, light and dark scheme).
import { join } from 'node:path';

export const kWide = { width: 1280, height: 900 };
export const kNarrow = { width: 390, height: 844 };

/** A new page of `context` at `url`, in a `width`×`height` window and the colour scheme `scheme`. */
export async function openPage(context, url, { width = kWide.width, height = kWide.height, scheme = 'light' } = {}) {
  const page = await context.newPage();
  await page.setViewportSize({ width, height });
  await page.emulateMedia({ colorScheme: scheme });
  await page.goto(url);
  return page;
}

/** The title of the page shown (the frame's level-2 heading). */
export const heading = (page, name) => page.getByRole('heading', { level: 2, name, exact: true });

/** The navigation entry labelled `label` (its badge follows the label). */
export const navItem = (page, label) => page.getByRole('navigation').getByRole('link', { name: new RegExp(`^${label}`) });

/**
 * `shoot(page, name, { fullPage })` saves `<name>.png` into `dir`: the window, or the whole
 * page when `fullPage` (by default as given here).
 */
export function screenshots(dir, { fullPage = false } = {}) {
  return (page, name, options = {}) => page.screenshot({ path: join(dir, `${name}.png`), fullPage, ...options });
}

/**
 * The four looks in the order they are taken: the wide window light and dark, then the narrow
 * one; `suffix` ends the screenshot names ("wide-light"). `wide` and `narrow` give other sizes.
 */
function looks({ wide = kWide, narrow = kNarrow } = {}) {
  return [['wide', wide], ['narrow', narrow]].flatMap(([size, window]) =>
    ['light', 'dark'].map((scheme) => ({ ...window, size, scheme, suffix: `${size}-${scheme}` })),
  );
}

/**
 * For each look, `open(look)` gives a page in that window and scheme, `visit(page, look)` checks
 * and photographs it, and the page is closed. `sizes` as `looks` takes them.
 */
export async function inEachLook(open, visit, sizes = {}) {
  for (const look of looks(sizes)) {
    const page = await open(look);
    try {
      await visit(page, look);
    } finally {
      await page.close();
    }
  }
}
