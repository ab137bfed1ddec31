import { describe, expect, it, vi } from 'vitest';
import { fakeFetch, json, path } from '../test/fake-fetch';
import { createActions } from './actions';
import type { Notice } from './notify';

function setup(answer: () => Response | Promise<Response> = () => json({})) {
  const server = fakeFetch(answer);
  const notices: Notice[] = [];
  const reload = vi.fn(async () => true);
  const actions = createActions(reload, (n) => notices.push(n));
  return { ...server, notices, reload, actions };
}

describe('updateCompany', () => {
  it.each([
    { change: { status: '商談中' }, body: { status: '商談中', clearSalesRefusal: false, reason: '' } },
    { change: { owner: '' }, body: { owner: '', clearSalesRefusal: false, reason: '' } },
    { change: { unsubscribed: true }, body: { unsubscribed: true, clearSalesRefusal: false, reason: '' } },
    { change: { clearReason: '了承済み' }, body: { clearSalesRefusal: true, reason: '了承済み' } },
  ])('$change', async ({ change, body }) => {
    const { actions, calls } = setup();
    expect(await actions.updateCompany('c1', change)).toBe(true);
    expect(calls[0]!.method).toBe('PATCH');
    expect(path(calls[0]!)).toBe('/api/companies/c1');
    expect(calls[0]!.body).toStrictEqual(body);
  });
});

describe('the common pattern', () => {
  it('success: request, then reload, then the teal text', async () => {
    const { actions, calls, notices, reload } = setup();
    expect(await actions.bulkUpdate(['a', 'b', 'c'], { status: '受注' })).toBe(true);
    expect(calls[0]!.body).toEqual({ ids: ['a', 'b', 'c'], status: '受注' });
    expect(reload).toHaveBeenCalledTimes(1);
    expect(notices).toEqual([{ color: 'teal', message: '3 社を更新しました' }]);
  });

  it('failure: the red notice with the server text, no reload', async () => {
    const { actions, notices, reload } = setup(() => json({ detail: '送信できません' }, 409));
    expect(await actions.markFormSent('m1')).toBe(false);
    expect(reload).not.toHaveBeenCalled();
    expect(notices).toEqual([{ color: 'red', title: '操作できませんでした', message: '送信できません' }]);
  });

  it.each([
    { run: (a: ReturnType<typeof setup>['actions']) => a.saveContact({ companyId: 'c1', name: '山田', department: '', title: '', phone: '', email: '', note: '' }), method: 'POST', url: '/api/companies/c1/contacts' },
    { run: (a: ReturnType<typeof setup>['actions']) => a.saveContact({ id: 'k1', companyId: 'c1', name: '山田', department: '', title: '', phone: '', email: '', note: '' }), method: 'PUT', url: '/api/contacts/k1' },
    { run: (a: ReturnType<typeof setup>['actions']) => a.saveSchedule({ id: '', name: 'x' }), method: 'POST', url: '/api/schedules' },
    { run: (a: ReturnType<typeof setup>['actions']) => a.saveSchedule({ id: 's1', name: 'x' }), method: 'PUT', url: '/api/schedules/s1' },
    { run: (a: ReturnType<typeof setup>['actions']) => a.generate(['c1']), method: 'POST', url: '/api/jobs/generate' },
  ])('$method $url', async ({ run, method, url }) => {
    const { actions, calls } = setup();
    await run(actions);
    expect([calls[0]!.method, path(calls[0]!)]).toEqual([method, url]);
    expect(calls[0]!.body).not.toHaveProperty('id');
  });

  it('generate without a profile sends an empty profile id', async () => {
    const { actions, calls } = setup();
    await actions.generate(['c1', 'c2']);
    expect(calls[0]!.body).toEqual({ companyIds: ['c1', 'c2'], profileId: '' });
  });

  it('uploadCsv sends a multipart form', async () => {
    const { actions, calls } = setup();
    await actions.uploadCsv(new Blob(['name\n']), true, 'p1');
    const form = calls[0]!.body as FormData;
    expect([form.get('ai'), form.get('profileId'), form.has('file')]).toEqual(['true', 'p1', true]);
  });
});

describe('credential actions', () => {
  const service = (status: string, message = '') => ({ key: 'serper', name: 'Serper（検索API）', status, message });

  it.each([
    { status: '接続OK', message: '', color: 'teal', shown: '接続OK' },
    { status: '発行待ち', message: '', color: 'teal', shown: '発行待ち' },
    { status: 'エラー', message: 'キーが無効です', color: 'red', shown: 'キーが無効です' },
  ])('saveCredential answering $status', async ({ status, message, color, shown }) => {
    const { actions, notices, reload } = setup(() => json(service(status, message)));
    expect(await actions.saveCredential('serper', { value: 'k' })).toMatchObject({ status });
    expect(reload).toHaveBeenCalled();
    expect(notices).toEqual([{ color, title: 'Serper（検索API）', message: shown }]);
  });

  it('retestCredential is teal only for 接続OK', async () => {
    const { actions, notices } = setup(() => json(service('発行待ち')));
    await actions.retestCredential('gmail');
    expect(notices[0]!.color).toBe('red');
  });

  it('failures', async () => {
    const { actions, notices } = setup(() => json({ detail: '未対応のサービスです' }, 400));
    expect(await actions.saveCredential('x', { value: 'k' })).toBeUndefined();
    expect(await actions.retestCredential('x')).toBeUndefined();
    expect(await actions.startOAuth('x')).toBeUndefined();
    expect(notices).toEqual([
      { color: 'red', title: '保存できませんでした', message: '未対応のサービスです' },
      { color: 'red', message: '未対応のサービスです' },
      { color: 'red', title: '連携を開始できません', message: '未対応のサービスです' },
    ]);
  });
});
