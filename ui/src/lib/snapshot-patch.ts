// The difference between two snapshots as a small message: for each list of rows with ids, the
// new order of ids and the rows that are new or changed; any other part that changed, whole.
// `applyPatch(previous, diff)` equals the new snapshot by value and keeps every unchanged row
// object of `previous`, so a refresh moves and renders only what changed.

import { jsonParts } from './json-parts';

type Row = { id: string } & Record<string, unknown>;

export type PartPatch = { ids: string[]; rows: Record<string, Row> } | { value: unknown };
export type SnapshotPatch = Record<string, PartPatch>;

/**
 * Remembers the text of each part and row of the last snapshot it saw. Works on the answer's
 * text: only the parts and rows whose text changed are parsed.
 */
export class SnapshotDiffer {
  private parts = new Map<string, string>();
  private rows = new Map<string, Map<string, string>>();

  /** Takes `text` as the last snapshot without computing a patch (the page parses it whole). */
  prime(text: string): void {
    this.parts.clear();
    this.rows.clear();
    for (const part of jsonParts(text)) {
      if (!part.rows) {
        this.parts.set(part.key, part.text);
        continue;
      }
      this.parts.set(part.key, part.rows.map((r) => r.id).join('\n'));
      this.rows.set(part.key, new Map(part.rows.map((r) => [r.id, r.text])));
    }
  }

  /** The patch from the last snapshot to the snapshot `text`; null when nothing changed. */
  diff(text: string): SnapshotPatch | null {
    const patch: SnapshotPatch = {};
    let changed = false;
    const seen = new Set<string>();
    for (const part of jsonParts(text)) {
      seen.add(part.key);
      const result = part.rows ? this.diffRows(part.key, part.rows) : this.diffValue(part.key, part.text);
      if (result) {
        patch[part.key] = result;
        changed = true;
      }
    }
    for (const key of [...this.parts.keys()]) {
      if (!seen.has(key)) {
        this.parts.delete(key);
        this.rows.delete(key);
        patch[key] = { value: undefined };
        changed = true;
      }
    }
    return changed ? patch : null;
  }

  private diffValue(key: string, text: string): PartPatch | null {
    this.rows.delete(key);
    if (this.parts.get(key) === text) return null;
    this.parts.set(key, text);
    return { value: JSON.parse(text) };
  }

  private diffRows(key: string, list: { id: string; text: string }[]): PartPatch | null {
    const before = this.rows.get(key);
    const after = new Map<string, string>();
    const rows: Record<string, Row> = {};
    const ids = new Array<string>(list.length);
    let changed = !before || before.size !== list.length;
    for (let i = 0; i < list.length; i += 1) {
      const { id, text } = list[i]!;
      ids[i] = id;
      after.set(id, text);
      if (before?.get(id) !== text) {
        rows[id] = JSON.parse(text) as Row;
        changed = true;
      }
    }
    // The same rows in a new order also count as a change.
    const order = ids.join('\n');
    if (this.parts.get(key) !== order) changed = true;
    this.parts.set(key, order);
    this.rows.set(key, after);
    return changed ? { ids, rows } : null;
  }
}

/** The snapshot after `patch`, sharing every unchanged part and row with `previous`. */
export function applyPatch<T extends object>(previous: T, patch: SnapshotPatch): T {
  const gone = new Set(Object.keys(patch).filter((key) => 'value' in patch[key]! && patch[key].value === undefined));
  const out = Object.fromEntries(
    Object.entries(previous as Record<string, unknown>).filter(([key]) => !gone.has(key)),
  );
  for (const [key, part] of Object.entries(patch)) {
    if ('value' in part) {
      if (part.value !== undefined) out[key] = part.value;
      continue;
    }
    const old = out[key];
    const byId = new Map<string, unknown>();
    if (Array.isArray(old)) for (const row of old as Row[]) byId.set(row.id, row);
    out[key] = part.ids.map((id) => part.rows[id] ?? byId.get(id));
  }
  return out as T;
}
