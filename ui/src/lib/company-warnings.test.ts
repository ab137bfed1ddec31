import { describe, expect, it } from 'vitest';
import { company, suppression } from '../test/snapshot-fixture';
import { companyWarnings } from './company-warnings';

const acme = company({
  name: 'アクメ株式会社',
  url: 'https://WWW.Acme.co.jp/about',
  emails: ['Info@Acme-Mail.jp'],
  phones: ['078-123-4567'],
});

describe('companyWarnings', () => {
  const cases = [
    { name: 'no suppressions', over: {}, s: [], expected: [false, false, false, true] },
    { name: 'company name', over: {}, s: [{ kind: '企業', value: 'アクメ株式会社' }], expected: [false, true, false, false] },
    { name: 'other company name', over: {}, s: [{ kind: '企業', value: 'アクメ' }], expected: [false, false, false, true] },
    { name: 'domain = host without www, any case', over: {}, s: [{ kind: 'ドメイン', value: 'acme.co.jp' }], expected: [false, true, false, false] },
    { name: 'domain = e-mail domain', over: {}, s: [{ kind: 'ドメイン', value: 'acme-mail.jp' }], expected: [false, true, false, false] },
    { name: 'domain of a sub-host does not match', over: {}, s: [{ kind: 'ドメイン', value: 'co.jp' }], expected: [false, false, false, true] },
    { name: 'address, mixed case on both sides', over: {}, s: [{ kind: 'メールアドレス', value: 'INFO@acme-mail.JP' }], expected: [false, true, false, false] },
    { name: 'phone number', over: {}, s: [{ kind: '電話番号', value: '078-123-4567' }], expected: [false, false, true, true] },
    { name: 'phone number written differently', over: {}, s: [{ kind: '電話番号', value: '0781234567' }], expected: [false, false, false, true] },
    { name: 'own flags', over: { unsubscribed: true, callNg: true }, s: [], expected: [false, true, true, false] },
    { name: 'sales refusal text', over: { salesRefusal: '営業はお断り' }, s: [], expected: [true, false, false, false] },
    { name: 'url without host, empty domain suppression', over: { url: 'acme', emails: [] }, s: [{ kind: 'ドメイン', value: '' }], expected: [false, false, false, true] },
    { name: 'url that is not http', over: { url: 'mailto:x@acme.co.jp', emails: [] }, s: [{ kind: 'ドメイン', value: 'acme.co.jp' }], expected: [false, false, false, true] },
  ];
  it.each(cases)('$name', ({ over, s, expected }) => {
    const w = companyWarnings({ ...acme, ...over }, s.map((x, i) => suppression({ id: `s${i}`, ...x })));
    expect([w.salesRefusal, w.unsubscribed, w.callNg, w.canSend]).toEqual(expected);
  });
});

it('answers again from a new suppression list or a changed company, never from a stale one', () => {
  const none: ReturnType<typeof suppression>[] = [];
  expect(companyWarnings(acme, none).unsubscribed).toBe(false);
  const added = [suppression({ kind: 'ドメイン', value: 'acme.co.jp' })];
  expect(companyWarnings(acme, added).unsubscribed).toBe(true);
  expect(companyWarnings({ ...acme, url: 'https://other.example.jp/', emails: [] }, added).unsubscribed).toBe(false);
  expect(companyWarnings(acme, none).unsubscribed).toBe(false);
});
