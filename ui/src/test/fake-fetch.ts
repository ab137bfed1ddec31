import { vi } from 'vitest';
import { resetServerConnection } from '../api/connection';

export interface Call {
  url: string;
  method: string;
  headers: Headers;
  body: unknown;
}

type Handler = (call: Call) => Response | Promise<Response>;

/**
 * Replaces fetch with `handler` for requests to the server (http://srv); the connection file
 * answers that address and the token "t0k". Records every server request in `calls`.
 */
export function fakeFetch(handler: Handler) {
  resetServerConnection();
  const calls: Call[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const url = String(input);
    if (url.includes('kovanta-connection.json')) return json({ url: 'http://srv/', token: 't0k' });
    const body = typeof init.body === 'string' ? JSON.parse(init.body) : init.body;
    const call = { url, method: init.method ?? 'GET', headers: new Headers(init.headers), body };
    calls.push(call);
    return handler(call);
  });
  vi.stubGlobal('fetch', fetch);
  return { calls, fetch };
}

export function json(body: unknown, status = 200, headers: Record<string, string> = {}): Response {
  return new Response(JSON.stringify(body), {
    status,
    headers: { 'Content-Type': 'application/json', ...headers },
  });
}

export const path = (call: Call) => call.url.replace('http://srv', '');
