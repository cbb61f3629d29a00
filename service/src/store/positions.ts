import type Database from "better-sqlite3";
import type { Direction } from "../schemas.ts";

/** Tables whose rows are ordered by a `position` column. */
type OrderedTable = "channels" | "categories" | "roles";

/** Positions 0, 1, 2… in the order given. The table is one of ours, never outside input. */
export function renumber(db: Database.Database, table: OrderedTable, ids: readonly string[]): void {
  const set = db.prepare(`UPDATE ${table} SET position = ? WHERE id = ?`);
  ids.forEach((id, position) => set.run(position, id));
}

/** The ids with one of them swapped with its neighbour in that direction; at the edge, unchanged. */
export function stepped(ids: readonly string[], id: string, direction: Direction): string[] {
  const out = [...ids];
  const from = out.indexOf(id);
  const to = direction === "up" ? from - 1 : from + 1;
  if (from < 0 || to < 0 || to >= out.length) return out;
  [out[from], out[to]] = [out[to]!, out[from]!];
  return out;
}
