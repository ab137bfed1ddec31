import { describe, expect, it } from 'vitest';
import { nextCallChoices } from './next-call-choices';

const choices = (now: string) => Object.fromEntries(nextCallChoices(new Date(now)).map((c) => [c.label, c.value]));

describe('nextCallChoices', () => {
  it.each([
    // Thursday morning: this afternoon, Friday, and the Monday after.
    { now: '2025-06-05T09:30', expected: { 今日の午後: '2025-06-05T15:00', 明日午前: '2025-06-06T10:00', 明日午後: '2025-06-06T15:00', 来週月曜: '2025-06-09T10:00' } },
    // Monday after three: no afternoon left today; next Monday is a week away.
    { now: '2025-06-09T15:10', expected: { 明日午前: '2025-06-10T10:00', 明日午後: '2025-06-10T15:00', 来週月曜: '2025-06-16T10:00' } },
    // Sunday: the Monday is tomorrow; across a month end.
    { now: '2025-08-31T11:00', expected: { 今日の午後: '2025-08-31T15:00', 明日午前: '2025-09-01T10:00', 明日午後: '2025-09-01T15:00', 来週月曜: '2025-09-01T10:00' } },
  ])('$now', ({ now, expected }) => expect(choices(now)).toEqual(expected));
});
