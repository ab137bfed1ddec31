// Up and down arrows move the focus between the rows of a list or table, Home and End to the
// first and last row rendered.

interface KeyEvent {
  key: string;
  currentTarget: Element;
  target: EventTarget | null;
  preventDefault(): void;
}

/**
 * A keydown handler for a list's container: moves the focus among the elements matching
 * `selector` (one per row) and returns the one focused, or null when the key is not handled.
 */
export function moveFocusByArrows(event: KeyEvent, selector: string): HTMLElement | null {
  const steps: Record<string, number> = { ArrowDown: 1, ArrowUp: -1, Home: -Infinity, End: Infinity };
  const step = steps[event.key];
  if (step === undefined) return null;
  const items = [...event.currentTarget.querySelectorAll<HTMLElement>(selector)];
  if (items.length === 0) return null;
  const at = items.findIndex((item) => item === event.target || item.contains(event.target as Node));
  const from = at < 0 ? (step > 0 ? -1 : items.length) : at;
  const to = Math.min(items.length - 1, Math.max(0, Number.isFinite(step) ? from + step : step > 0 ? items.length - 1 : 0));
  event.preventDefault();
  items[to]!.focus();
  return items[to]!;
}
