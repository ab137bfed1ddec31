import { shellBridge } from '../shell/bridge';

export interface ServerConnection {
  url: string;
  token: string;
}

const kBrowserDefaultUrl = 'http://127.0.0.1:8765';

let pending: Promise<ServerConnection> | undefined;

/**
 * The local server's address and token, looked up once per page load. Inside the shell they come
 * from the `local_server` command; in a browser from /kovanta-connection.json beside the page
 * (written by the development server from its environment), else from the build settings
 * VITE_KOVANTA_SERVER_URL and VITE_KOVANTA_DEV_TOKEN.
 * Inside the shell a refused `local_server` rejects: the shell could not prove that its own server
 * answers on the port, so the page sends nothing there (the start-up wait then fails).
 */
export function serverConnection(): Promise<ServerConnection> {
  pending ??= lookUp();
  return pending;
}

/** Forgets the looked-up connection; for tests only. */
export function resetServerConnection(): void {
  pending = undefined;
}

async function lookUp(): Promise<ServerConnection> {
  const bridge = shellBridge();
  if (bridge) return bridge.invoke<ServerConnection>('local_server');
  const served = await connectionFile();
  const url = served?.url ?? import.meta.env.VITE_KOVANTA_SERVER_URL ?? kBrowserDefaultUrl;
  const token = served?.token ?? import.meta.env.VITE_KOVANTA_DEV_TOKEN ?? '';
  return { url: url.replace(/\/$/, ''), token };
}

async function connectionFile(): Promise<Partial<ServerConnection> | undefined> {
  try {
    const answer = await fetch('./kovanta-connection.json', { cache: 'no-store' });
    if (!answer.ok) return undefined;
    const data: unknown = await answer.json();
    if (typeof data !== 'object' || data === null) return undefined;
    const { url, token } = data as Record<string, unknown>;
    return {
      url: typeof url === 'string' && url !== '' ? url : undefined,
      token: typeof token === 'string' ? token : undefined,
    };
  } catch {
    return undefined;
  }
}
