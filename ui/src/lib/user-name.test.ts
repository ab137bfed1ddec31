import { expect, it } from 'vitest';
import { greetingLine } from './user-name';

it.each([
  { user: '佐伯 みのり', line: '2026年12月18日（金）\u3000佐伯 みのり さん' },
  { user: '担当者', line: '2026年12月18日（金）' },
  { user: '', line: '2026年12月18日（金）' },
])('greets $user by name only once a name was given', ({ user, line }) => {
  expect(greetingLine('2026年12月18日（金）', user)).toBe(line);
});
