import type Database from "better-sqlite3";
import type { BanList } from "../schemas.ts";
import { userRecord } from "./users.ts";

export class Bans {
  constructor(private readonly db: Database.Database) {}

  add(serverId: string, userId: string): void {
    this.db
      .prepare("INSERT OR IGNORE INTO bans (server_id, user_id, created_at) VALUES (?, ?, ?)")
      .run(serverId, userId, Date.now());
  }

  /** Returns false when the user was not banned there. */
  remove(serverId: string, userId: string): boolean {
    return (
      this.db.prepare("DELETE FROM bans WHERE server_id = ? AND user_id = ?").run(serverId, userId).changes >
      0
    );
  }

  isBanned(serverId: string, userId: string): boolean {
    return (
      this.db.prepare("SELECT 1 FROM bans WHERE server_id = ? AND user_id = ?").get(serverId, userId) !==
      undefined
    );
  }

  /** Newest first. */
  listOf(serverId: string): BanList {
    const rows = this.db
      .prepare(
        `SELECT u.id, u.name, u.username, u.image, b.created_at FROM bans b JOIN users u ON u.id = b.user_id
         WHERE b.server_id = ? ORDER BY b.created_at DESC, b.rowid DESC`,
      )
      .all(serverId) as {
      id: string;
      name: string;
      username: string | null;
      image: string | null;
      created_at: number;
    }[];
    return { bans: rows.map((row) => ({ user: userRecord(row), createdAt: row.created_at })) };
  }
}
