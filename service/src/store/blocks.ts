import type Database from "better-sqlite3";

/** Whom each user blocked; the client hides what they write. */
export class Blocks {
  constructor(private readonly db: Database.Database) {}

  set(userId: string, blockedId: string, blocked: boolean): void {
    if (blocked) {
      this.db
        .prepare("INSERT OR IGNORE INTO blocks (user_id, blocked_id, created_at) VALUES (?, ?, ?)")
        .run(userId, blockedId, Date.now());
    } else {
      this.db.prepare("DELETE FROM blocks WHERE user_id = ? AND blocked_id = ?").run(userId, blockedId);
    }
  }

  blockedBy(userId: string): string[] {
    return this.db
      .prepare("SELECT blocked_id FROM blocks WHERE user_id = ? ORDER BY created_at, rowid")
      .pluck()
      .all(userId) as string[];
  }
}
