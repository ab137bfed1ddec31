// The start-up wait: the server may still be starting when the page loads.

export const kStartupTries = 60;
export const kStartupPauseMs = 500;

export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Asks `ping` up to `tries` times, pausing after each failure; resolves true on the first
 * success, false when every try failed.
 */
export async function waitForServer(
  ping: () => Promise<unknown>,
  pause: (ms: number) => Promise<void> = sleep,
  tries = kStartupTries,
): Promise<boolean> {
  for (let attempt = 1; attempt <= tries; attempt += 1) {
    try {
      await ping();
      return true;
    } catch {
      await pause(kStartupPauseMs);
    }
  }
  return false;
}

let started: Promise<boolean> | undefined;

/** Runs the wait once per page load, however often the app is mounted. */
export function startOnce(run: () => Promise<boolean>): Promise<boolean> {
  started ??= run();
  return started;
}

/** Forgets the page load's wait; for tests only. */
export function resetStartup(): void {
  started = undefined;
}
