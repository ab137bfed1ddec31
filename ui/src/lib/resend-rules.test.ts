import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { expect, it } from 'vitest';
import { mayResend } from './resend-rules';

// The same table the server's rule runs (resend_rules_test.cpp).
const table = JSON.parse(readFileSync(resolve(__dirname, '../../../tests/cases/resend.json'), 'utf8')) as {
  cases: { error: string; resend: boolean }[];
};

it.each(table.cases)('$error → $resend', ({ error, resend }) => {
  expect(mayResend(error)).toBe(resend);
});
