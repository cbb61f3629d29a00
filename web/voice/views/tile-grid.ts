// How wide each tile of the room grid may be so that all of them fit the container at 16:9.

export const TILE_GAP = 12;

/**
 * The widest tile for `count` tiles in a container of w × h: every column count is tried, the tile being limited by
 * the width of its column and by the height of its rows. One pixel is kept back on each axis so rounding never wraps.
 */
export function tileWidthFor(count: number, w: number, h: number, gap = TILE_GAP): number {
  if (count <= 0 || w <= 0 || h <= 0) return 0;
  const W = w - 1;
  const H = h - 1;
  let best = 0;
  for (let c = 1; c <= count; c++) {
    const rows = Math.ceil(count / c);
    const byColumns = (W - gap * (c - 1)) / c;
    const byRows = ((H - gap * (rows - 1)) / rows) * (16 / 9);
    best = Math.max(best, Math.floor(Math.min(byColumns, byRows)));
  }
  return Math.max(0, best);
}
