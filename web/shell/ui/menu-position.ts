/** Where a menu of the given size sits: at the pointer, kept 8 px from the right and bottom edges, 4 px from the others. */
export function menuPlacement(
  at: { x: number; y: number },
  size: { width: number; height: number },
  viewport: { width: number; height: number },
): { left: number; top: number } {
  return {
    left: Math.max(4, Math.min(at.x, viewport.width - size.width - 8)),
    top: Math.max(4, Math.min(at.y, viewport.height - size.height - 8)),
  };
}
