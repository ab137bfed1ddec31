import { describe, expect, it } from 'vitest';
import { cleanKey, emailError, looksLikeEmail, smtpPort } from './input-checks';

describe('input checks', () => {
  it.each([
    ['  abc123 \n', 'abc123'],
    ['\r\nkey\t', 'key'],
  ])('a pasted key %j is stored as %j', (raw, clean) => expect(cleanKey(raw)).toBe(clean));

  it.each([
    ['sales@example.jp', true],
    ['sales.example.jp', false],
    ['sales@example', false],
    ['sa les@example.jp', false],
    [' sales@example.jp ', true],
  ])('%j looks like an address: %s', (value, good) => expect(looksLikeEmail(value)).toBe(good));

  it('an empty optional address is no error', () => {
    expect(emailError('')).toBeUndefined();
    expect(emailError('x')).toMatch('メールアドレスの形式');
  });

  it.each([
    ['', 587],
    [465, 465],
    ['465', 465],
    [0, undefined],
    ['abc', undefined],
    [70000, undefined],
    [58.7, undefined],
  ])('port %j is sent as %s', (value, port) => expect(smtpPort(value)).toBe(port));
});
