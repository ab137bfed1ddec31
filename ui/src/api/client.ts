// The one client of the local server's REST API. Screens never call fetch themselves.
import { serverConnection, type ServerConnection } from './connection';

export const kNoAnswerMessage =
  'アプリ内のサーバーに接続できません。起動直後は数秒お待ちください。続く場合はアプリを再起動してください。';
export const kValidationMessage = '入力内容を確認してください';

/** A failed request: `status` is the HTTP status, 0 when no answer arrived. */
export class ApiError extends Error {
  readonly status: number;

  constructor(status: number, message: string) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
  }
}

/** Sends one request with the token; resolves with the answer when its status is 2xx. */
export async function apiFetch(path: string, init: RequestInit = {}): Promise<Response> {
  return apiFetchWith(await serverConnection(), path, init);
}

/** `apiFetch` with the connection given (a worker has no access to the page's lookup). */
export async function apiFetchWith(
  { url, token }: ServerConnection,
  path: string,
  init: RequestInit = {},
): Promise<Response> {
  const headers = new Headers(init.headers);
  if (token) headers.set('Authorization', `Bearer ${token}`);
  let answer: Response;
  try {
    answer = await fetch(url + path, { ...init, headers });
  } catch {
    throw new ApiError(0, kNoAnswerMessage);
  }
  // 304 answers only a conditional request, whose caller asked for it.
  if (!answer.ok && answer.status !== 304) throw new ApiError(answer.status, await errorMessage(answer));
  return answer;
}

async function errorMessage(answer: Response): Promise<string> {
  const fallback = `エラーが発生しました（HTTP ${answer.status}）`;
  try {
    const body: unknown = JSON.parse(await answer.text());
    const detail = (body as { detail?: unknown } | null)?.detail;
    if (typeof detail === 'string') return detail;
    if (Array.isArray(detail)) return kValidationMessage;
  } catch {
    // Not JSON (a proxy page, a truncated body): the status says enough.
  }
  return fallback;
}

export interface JsonRequest {
  method?: string;
  body?: object;
  form?: FormData;
}

/** A JSON request: POST when a body or form is given, else GET. Resolves with the parsed answer. */
export async function apiJson<T>(path: string, request: JsonRequest = {}): Promise<T> {
  const { body, form } = request;
  const method = request.method ?? (body !== undefined || form !== undefined ? 'POST' : 'GET');
  const init: RequestInit = { method };
  if (body !== undefined) {
    init.headers = { 'Content-Type': 'application/json' };
    init.body = JSON.stringify(body);
  } else if (form !== undefined) {
    init.body = form;
  }
  const answer = await apiFetch(path, init);
  return readJson<T>(answer);
}

/** Reads a JSON answer; a body that breaks off or does not parse counts as a failed request. */
export async function readJson<T>(answer: Response): Promise<T> {
  let text: string;
  try {
    text = await answer.text();
  } catch {
    throw new ApiError(0, kNoAnswerMessage);
  }
  try {
    return JSON.parse(text) as T;
  } catch {
    throw new ApiError(answer.status, `エラーが発生しました（HTTP ${answer.status}）`);
  }
}

export interface Download {
  bytes: Uint8Array;
  fileName: string;
}

/** POSTs a JSON body and returns the answer's bytes with the file name from `X-Filename`. */
export async function apiDownload(path: string, body: object): Promise<Download> {
  const answer = await apiFetch(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  let bytes: Uint8Array;
  try {
    bytes = new Uint8Array(await answer.arrayBuffer());
  } catch {
    throw new ApiError(0, kNoAnswerMessage);
  }
  return { bytes, fileName: fileNameOf(answer.headers.get('X-Filename')) };
}

function fileNameOf(header: string | null): string {
  if (!header) return 'download.csv';
  try {
    return decodeURIComponent(header) || 'download.csv';
  } catch {
    return 'download.csv';
  }
}
