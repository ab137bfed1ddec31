/** The strengths typed one per line, as they are stored: trimmed, without empty lines. */
export function strengthsOf(text: string): string[] {
  return text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter(Boolean);
}
