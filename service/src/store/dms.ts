import type Database from "better-sqlite3";
import { newId } from "../ids.ts";
import type { DmChannel } from "../schemas.ts";
import type { Messages } from "./messages.ts";
import type { ReadStates } from "./read-states.ts";
import { userRecord, type Users } from "./users.ts";

interface DmRow {
  id: string;
  user_low: string;
  user_high: string;
  created_by: string;
  updated_at: number;
}

/** Direct conversations between two people; each side sees the other as `other` and its own unread count. */
export class Dms {
  constructor(
    private readonly db: Database.Database,
    private readonly users: Users,
    private readonly messages: Messages,
    private readonly reads: ReadStates,
  ) {}

  /** The conversation between the two, created when there is none. */
  open(userId: string, otherId: string): string {
    const [low, high] = userId < otherId ? [userId, otherId] : [otherId, userId];
    const existing = this.db
      .prepare("SELECT id FROM dm_channels WHERE user_low = ? AND user_high = ?")
      .get(low, high) as { id: string } | undefined;
    if (existing) return existing.id;
    const id = newId();
    this.db
      .prepare(
        "INSERT INTO dm_channels (id, user_low, user_high, created_by, updated_at) VALUES (?, ?, ?, ?, ?)",
      )
      .run(id, low, high, userId, Date.now());
    return id;
  }

  participants(channelId: string): [string, string] | undefined {
    const row = this.db.prepare("SELECT user_low, user_high FROM dm_channels WHERE id = ?").get(channelId) as
      Pick<DmRow, "user_low" | "user_high"> | undefined;
    return row && [row.user_low, row.user_high];
  }

  touch(channelId: string, at: number): void {
    this.db.prepare("UPDATE dm_channels SET updated_at = ? WHERE id = ?").run(at, channelId);
  }

  recordFor(channelId: string, viewerId: string): DmChannel | undefined {
    const row = this.db.prepare("SELECT * FROM dm_channels WHERE id = ?").get(channelId) as DmRow | undefined;
    return row && this.build(row, viewerId);
  }

  /** The user's conversations, newest first: those with messages, and those the user opened. */
  recordsOf(userId: string): DmChannel[] {
    const rows = this.db
      .prepare(
        `SELECT d.* FROM dm_channels d WHERE (d.user_low = ? OR d.user_high = ?)
         AND (d.created_by = ? OR EXISTS (SELECT 1 FROM messages m WHERE m.channel_id = d.id))
         ORDER BY d.updated_at DESC, d.rowid DESC`,
      )
      .all(userId, userId, userId) as DmRow[];
    return rows.map((row) => this.build(row, userId)).filter((dm): dm is DmChannel => dm !== undefined);
  }

  /** Everyone the user has a conversation with. */
  partnerIds(userId: string): string[] {
    const rows = this.db
      .prepare("SELECT user_low, user_high FROM dm_channels WHERE user_low = ? OR user_high = ?")
      .all(userId, userId) as Pick<DmRow, "user_low" | "user_high">[];
    return rows.map((row) => (row.user_low === userId ? row.user_high : row.user_low));
  }

  private build(row: DmRow, viewerId: string): DmChannel | undefined {
    const other = this.users.byId(row.user_low === viewerId ? row.user_high : row.user_low);
    if (!other) return undefined;
    return {
      id: row.id,
      other: userRecord(other),
      lastMessage: this.messages.last(row.id),
      unread: this.reads.unreadOf(viewerId, row.id),
      updatedAt: row.updated_at,
    };
  }
}
