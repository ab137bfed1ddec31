// The desktop shell's command bridge. The shell injects `window.__KOVANTA_SHELL__` into its
// webview before the page loads; in a plain browser it is absent and every shell function falls
// back to browser behaviour.

export type ShellEventHandler = (event: unknown) => void;

export interface ShellBridge {
  /**
   * Runs one shell command. Resolves with the command's result; rejects with the command's error
   * text. `onEvent` receives progress events of long commands (install_update).
   */
  invoke<T = unknown>(
    command: string,
    args?: Record<string, unknown>,
    onEvent?: ShellEventHandler,
  ): Promise<T>;
}

declare global {
  interface Window {
    __KOVANTA_SHELL__?: ShellBridge;
  }
}

export function shellBridge(): ShellBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__KOVANTA_SHELL__;
}

export function inShell(): boolean {
  return shellBridge() !== undefined;
}

export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}
