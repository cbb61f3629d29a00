import type Database from "better-sqlite3";

/** Who joined the global chat, the one text conversation outside every server. */
export class GlobalChat {
  constructor(private readonly db: Database.Database) {}

  hasJoined(userId: string): boolean {
    return this.db.prepare("SELECT 1 FROM global_chat_members WHERE user_id = ?").get(userId) !== undefined;
  }

  setJoined(userId: string, join: boolean): void {
    if (join) {
      this.db
        .prepare("INSERT OR IGNORE INTO global_chat_members (user_id, joined_at) VALUES (?, ?)")
        .run(userId, Date.now());
    } else {
      this.db.prepare("DELETE FROM global_chat_members WHERE user_id = ?").run(userId);
    }
  }

  memberIds(): string[] {
    return this.db.prepare("SELECT user_id FROM global_chat_members").pluck().all() as string[];
  }
}
