/** The strengths typed one per line, trimmed, without empty lines. */
export function strengthsOfText(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter(Boolean);
}
