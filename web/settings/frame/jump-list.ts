export interface JumpEntry {
  id: string;
  label: string;
}

/** An anchor counts as reached once its top is this close below the pane's top. */
export const JUMP_REACH_PX = 96;
/** A jump puts the anchor this far below the pane's top. */
export const JUMP_OFFSET_PX = 20;

export const jumpEntryId = (index: number, label: string) => `${index}-${label}`;

export function sameEntries(a: readonly JumpEntry[], b: readonly JumpEntry[]): boolean {
  return a.length === b.length && a.every((entry, i) => entry.id === b[i]!.id);
}

export interface PaneScroll {
  scrollTop: number;
  scrollHeight: number;
  clientHeight: number;
}

/**
 * The index of the current anchor from the anchors' tops measured from the pane's top; at the very end of a
 * scrolled pane the last anchor is current even when it never reaches the top.
 */
export function currentJumpIndex(tops: readonly number[], pane: PaneScroll): number | null {
  if (tops.length === 0) return null;
  let current = 0;
  for (let i = 0; i < tops.length; i++) {
    if (tops[i]! > JUMP_REACH_PX) break;
    current = i;
  }
  const atBottom = pane.scrollTop + pane.clientHeight >= pane.scrollHeight - 2;
  if (pane.scrollTop > 0 && atBottom) current = tops.length - 1;
  return current;
}
