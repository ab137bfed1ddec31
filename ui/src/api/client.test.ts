import { describe, expect, it } from 'vitest';
import { fakeFetch, json, path } from '../test/fake-fetch';
import { ApiError, apiDownload, apiFetch, apiJson, kNoAnswerMessage } from './client';

async function failure(run: () => Promise<unknown>): Promise<ApiError> {
  try {
    await run();
  } catch (error) {
    expect(error).toBeInstanceOf(ApiError);
    return error as ApiError;
  }
  throw new Error('did not fail');
}

describe('apiFetch', () => {
  it('sends the token to the configured address without its trailing slash', async () => {
    const { calls } = fakeFetch(() => json({ ok: true }));
    await apiFetch('/api/health');
    expect(calls[0]!.url).toBe('http://srv/api/health');
    expect(calls[0]!.headers.get('Authorization')).toBe('Bearer t0k');
  });

  it.each([
    { name: '422 with a list detail', answer: () => json({ detail: [{ loc: ['body', 'x'], msg: 'x' }] }, 422), status: 422, message: '入力内容を確認してください' },
    { name: '401 with a text detail', answer: () => json({ detail: 'アプリから操作してください' }, 401), status: 401, message: 'アプリから操作してください' },
    { name: '409 with a text detail', answer: () => json({ detail: '下書き以外は編集できません' }, 409), status: 409, message: '下書き以外は編集できません' },
    { name: '500 with an HTML body', answer: () => new Response('<html>oops</html>', { status: 500 }), status: 500, message: 'エラーが発生しました（HTTP 500）' },
    { name: '502 with JSON lacking detail', answer: () => json({ error: 'x' }, 502), status: 502, message: 'エラーが発生しました（HTTP 502）' },
    { name: '404 with a truncated body', answer: () => new Response('{"detail": "見つか', { status: 404 }), status: 404, message: 'エラーが発生しました（HTTP 404）' },
    { name: 'no answer', answer: () => Promise.reject(new TypeError('Failed to fetch')), status: 0, message: kNoAnswerMessage },
  ])('$name', async ({ answer, status, message }) => {
    fakeFetch(answer);
    const error = await failure(() => apiFetch('/api/x'));
    expect([error.status, error.message]).toEqual([status, message]);
  });
});

describe('apiJson', () => {
  it.each([
    { request: {}, method: 'GET', type: null },
    { request: { body: { a: 1 } }, method: 'POST', type: 'application/json' },
    { request: { method: 'PUT', body: { a: 1 } }, method: 'PUT', type: 'application/json' },
    { request: { method: 'DELETE' }, method: 'DELETE', type: null },
    { request: { form: new FormData() }, method: 'POST', type: null },
  ])('$method with $type', async ({ request, method, type }) => {
    const { calls } = fakeFetch(() => json({ ok: true }));
    expect(await apiJson('/api/x', request)).toEqual({ ok: true });
    expect(calls[0]!.method).toBe(method);
    expect(calls[0]!.headers.get('Content-Type')).toBe(type);
  });

  it('a successful answer whose body is cut off fails with the status text', async () => {
    fakeFetch(() => new Response('{"companies": [', { status: 200 }));
    const error = await failure(() => apiJson('/api/bootstrap'));
    expect(error.message).toBe('エラーが発生しました（HTTP 200）');
  });
});

describe('apiDownload', () => {
  it.each([
    { header: undefined, name: 'download.csv' },
    { header: '', name: 'download.csv' },
    { header: '%E4%BC%81%E6%A5%AD.csv', name: '企業.csv' },
    { header: 'bad%E4%BC.csv', name: 'download.csv' },
  ])('X-Filename $header → $name', async ({ header, name }) => {
    const { calls } = fakeFetch(
      () => new Response('a,b\n', { headers: header === undefined ? {} : { 'X-Filename': header } }),
    );
    const download = await apiDownload('/api/export/companies', { ids: ['c1'] });
    expect(download.fileName).toBe(name);
    expect(new TextDecoder().decode(download.bytes)).toBe('a,b\n');
    expect([calls[0]!.method, path(calls[0]!), calls[0]!.body]).toEqual(['POST', '/api/export/companies', { ids: ['c1'] }]);
  });
});

it('an answer that breaks off inside its body counts as no answer', async () => {
  const broken = new ReadableStream({
    start(controller) {
      controller.enqueue(new TextEncoder().encode('{"companies": ['));
      controller.error(new TypeError('network error'));
    },
  });
  fakeFetch(() => new Response(broken, { status: 200 }));
  const error = await failure(() => apiJson('/api/bootstrap'));
  expect([error.status, error.message]).toEqual([0, kNoAnswerMessage]);
});
