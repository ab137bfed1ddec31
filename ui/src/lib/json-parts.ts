// Splits the JSON text of an object into the texts of its top-level values, and arrays of rows
// that begin with an "id" into the texts of their rows — without parsing anything, so two large
// answers can be compared part by part and only what differs needs parsing.

export interface JsonPart {
  key: string;
  text: string;
  /** Present when the value is a non-empty array of objects whose first key is "id". */
  rows?: { id: string; text: string }[];
}

const kQuote = 34;
const kBackslash = 92;
const kRowStart = '{"id":"';

/** The parts of the object `text`; throws on text that is not a JSON object. */
export function jsonParts(text: string): JsonPart[] {
  const parts: JsonPart[] = [];
  let i = skipSpace(text, 0);
  expect(text, i, '{');
  i = skipSpace(text, i + 1);
  if (text[i] === '}') return parts;
  for (;;) {
    expect(text, i, '"');
    const keyEnd = skipString(text, i);
    const key = JSON.parse(text.slice(i, keyEnd)) as string;
    i = skipSpace(text, keyEnd);
    expect(text, i, ':');
    const start = skipSpace(text, i + 1);
    const end = skipValue(text, start);
    const value = text.slice(start, end);
    parts.push(text[start] === '[' ? { key, text: value, ...rowsOf(value) } : { key, text: value });
    i = skipSpace(text, end);
    if (text[i] === '}') return parts;
    expect(text, i, ',');
    i = skipSpace(text, i + 1);
  }
}

function rowsOf(list: string): { rows?: JsonPart['rows'] } {
  const rows: NonNullable<JsonPart['rows']> = [];
  let i = skipSpace(list, 1);
  if (list[i] === ']') return {};
  for (;;) {
    if (!list.startsWith(kRowStart, i)) return {};
    const end = skipValue(list, i);
    const idEnd = list.indexOf('"', i + kRowStart.length);
    rows.push({ id: list.slice(i + kRowStart.length, idEnd), text: list.slice(i, end) });
    i = skipSpace(list, end);
    if (list[i] === ']') return { rows };
    expect(list, i, ',');
    i = skipSpace(list, i + 1);
  }
}

function expect(text: string, at: number, char: string): void {
  if (text[at] !== char) throw new SyntaxError(`JSON: "${char}" expected at ${at}`);
}

function skipSpace(text: string, i: number): number {
  while (i < text.length) {
    const c = text.charCodeAt(i);
    if (c !== 32 && c !== 10 && c !== 13 && c !== 9) break;
    i += 1;
  }
  return i;
}

/** The index after the string that opens at `i`. */
function skipString(text: string, i: number): number {
  let from = i + 1;
  for (;;) {
    const quote = text.indexOf('"', from);
    if (quote < 0) throw new SyntaxError('JSON: unterminated string');
    let backslashes = 0;
    for (let p = quote - 1; text.charCodeAt(p) === kBackslash; p -= 1) backslashes += 1;
    if (backslashes % 2 === 0) return quote + 1;
    from = quote + 1;
  }
}

/** The index after the value that begins at `i`. */
function skipValue(text: string, i: number): number {
  const first = text.charCodeAt(i);
  if (first === kQuote) return skipString(text, i);
  if (first !== 123 && first !== 91) {
    let j = i;
    while (j < text.length && !',}] \n\r\t'.includes(text[j]!)) j += 1;
    if (j === i) throw new SyntaxError(`JSON: value expected at ${i}`);
    return j;
  }
  let depth = 0;
  for (let j = i; j < text.length; ) {
    const c = text.charCodeAt(j);
    if (c === kQuote) {
      j = skipString(text, j);
      continue;
    }
    if (c === 123 || c === 91) depth += 1;
    else if (c === 125 || c === 93) {
      depth -= 1;
      if (depth === 0) return j + 1;
    }
    j += 1;
  }
  throw new SyntaxError('JSON: unterminated value');
}
