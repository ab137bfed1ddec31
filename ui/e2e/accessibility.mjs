// The accessibility check of the browser suite: axe-core (from the npm registry) run inside the
// page; any serious or critical finding fails the test with the rule, its help and the elements.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const kAxeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const kFailing = new Set(['serious', 'critical']);

/** The serious and critical findings on `page` as it stands, one line each. */
export async function accessibilityFindings(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: kAxeSource });
  // Settle transitions (opening menus, dialogs) so the colours measured are the final ones.
  await page.waitForTimeout(300);
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => ({
      id: v.id, impact: v.impact, help: v.help, targets: v.nodes.slice(0, 5).map((n) => `${n.target.join(' ')} ${n.failureSummary?.split('\n')[1] ?? ''}`),
    }));
  });
  return violations
    .filter((v) => kFailing.has(v.impact))
    .map((v) => `${v.impact} ${v.id}: ${v.help}\n      ${v.targets.join('\n      ')}`);
}

/** Fails when axe finds anything serious or critical on `page`; `where` names the screen. */
export async function checkAccessibility(page, where) {
  const findings = await accessibilityFindings(page);
  if (findings.length) throw new Error(`accessibility (${where}):\n    ${findings.join('\n    ')}`);
}
