export interface Caret {
  start: number;
  end: number;
}

/** The text with `insert` in place of the selection, and the caret just after it. */
export function insertAtCaret(text: string, caret: Caret, insert: string): { text: string; caret: number } {
  const start = Math.min(Math.max(0, Math.min(caret.start, caret.end)), text.length);
  const end = Math.min(Math.max(start, caret.start, caret.end), text.length);
  return { text: text.slice(0, start) + insert + text.slice(end), caret: start + insert.length };
}
