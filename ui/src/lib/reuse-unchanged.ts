// Structural sharing between two snapshots: every part of `next` that equals the matching part of
// `previous` is replaced by the previous object, so identity comparisons (React.memo, useMemo)
// see only what really changed. The result always equals `next` by value.

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

export function reuseUnchanged<T>(previous: T, next: T): T {
  return share(previous as Json, next as Json) as T;
}

function share(previous: Json, next: Json): Json {
  if (previous === next) return previous;
  if (Array.isArray(next)) return Array.isArray(previous) ? shareArray(previous, next) : next;
  if (isObject(next)) return isObject(previous) ? shareObject(previous, next) : next;
  return next;
}

function isObject(value: Json): value is { [key: string]: Json } {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function idOf(value: Json | undefined): string | undefined {
  if (value === undefined || !isObject(value)) return undefined;
  const id = value.id;
  return typeof id === 'string' ? id : undefined;
}

function shareArray(previous: Json[], next: Json[]): Json[] {
  // Rows with ids are matched by id (a new row at the top shifts every index); others by index.
  let byId: Map<string, Json> | undefined;
  if (idOf(next[0]) !== undefined) {
    byId = new Map();
    for (const row of previous) {
      const id = idOf(row);
      if (id !== undefined) byId.set(id, row);
    }
  }
  let same = previous.length === next.length;
  const out = new Array<Json>(next.length);
  for (let i = 0; i < next.length; i += 1) {
    const row = next[i]!;
    const id = byId ? idOf(row) : undefined;
    const match = id !== undefined ? byId!.get(id) : previous[i];
    const shared = match === undefined ? row : share(match, row);
    out[i] = shared;
    if (shared !== previous[i]) same = false;
  }
  return same ? previous : out;
}

function shareObject(previous: { [key: string]: Json }, next: { [key: string]: Json }): Json {
  const keys = Object.keys(next);
  let same = keys.length === Object.keys(previous).length;
  const out: { [key: string]: Json } = {};
  for (const key of keys) {
    const shared = key in previous ? share(previous[key]!, next[key]!) : next[key]!;
    out[key] = shared;
    if (shared !== previous[key]) same = false;
  }
  return same ? previous : out;
}
