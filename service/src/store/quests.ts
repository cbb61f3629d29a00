import type Database from "better-sqlite3";
import { newId } from "../ids.ts";
import type { Quest } from "../schemas.ts";

interface QuestRow {
  id: string;
  server_id: string;
  title: string;
  done: number;
  done_by: string | null;
  created_by: string;
  created_at: number;
}

const toQuest = (row: QuestRow): Quest => ({
  id: row.id,
  serverId: row.server_id,
  title: row.title,
  done: row.done === 1,
  doneBy: row.done_by,
  createdBy: row.created_by,
  createdAt: row.created_at,
});

/** A server's shared to-do list, oldest first; `doneBy` holds the name of who ticked an item off. */
export class Quests {
  constructor(private readonly db: Database.Database) {}

  serverOf(questId: string): string | undefined {
    return this.db.prepare("SELECT server_id FROM quests WHERE id = ?").pluck().get(questId) as
      string | undefined;
  }

  listOf(serverId: string): Quest[] {
    const rows = this.db
      .prepare("SELECT * FROM quests WHERE server_id = ? ORDER BY seq")
      .all(serverId) as QuestRow[];
    return rows.map(toQuest);
  }

  add(serverId: string, title: string, createdBy: string): void {
    this.db
      .prepare("INSERT INTO quests (id, server_id, title, created_by, created_at) VALUES (?, ?, ?, ?, ?)")
      .run(newId(), serverId, title, createdBy, Date.now());
  }

  update(
    questId: string,
    change: { title?: string | undefined; done?: boolean | undefined },
    byName: string,
  ): void {
    if (change.title !== undefined)
      this.db.prepare("UPDATE quests SET title = ? WHERE id = ?").run(change.title, questId);
    if (change.done !== undefined) {
      this.db
        .prepare("UPDATE quests SET done = ?, done_by = ? WHERE id = ?")
        .run(change.done ? 1 : 0, change.done ? byName : null, questId);
    }
  }

  remove(questId: string): void {
    this.db.prepare("DELETE FROM quests WHERE id = ?").run(questId);
  }

  clearDone(serverId: string): void {
    this.db.prepare("DELETE FROM quests WHERE server_id = ? AND done = 1").run(serverId);
  }
}
