import type Database from "better-sqlite3";

/** Per user and conversation: messages from others not yet seen, and how many of them mention the user. */
export class ReadStates {
  constructor(private readonly db: Database.Database) {}

  bump(userId: string, channelId: string, mention: boolean): void {
    this.db
      .prepare(
        `INSERT INTO read_states (user_id, channel_id, unread, mentions) VALUES (?, ?, 1, ?)
         ON CONFLICT (user_id, channel_id) DO UPDATE SET unread = unread + 1, mentions = mentions + excluded.mentions`,
      )
      .run(userId, channelId, mention ? 1 : 0);
  }

  markRead(userId: string, channelId: string): void {
    this.db.prepare("DELETE FROM read_states WHERE user_id = ? AND channel_id = ?").run(userId, channelId);
  }

  unreadOf(userId: string, channelId: string): number {
    const row = this.db
      .prepare("SELECT unread FROM read_states WHERE user_id = ? AND channel_id = ?")
      .get(userId, channelId) as { unread: number } | undefined;
    return row?.unread ?? 0;
  }

  countsOf(userId: string): {
    unread: Record<string, number>;
    mentions: Record<string, number>;
  } {
    const rows = this.db
      .prepare("SELECT channel_id, unread, mentions FROM read_states WHERE user_id = ?")
      .all(userId) as {
      channel_id: string;
      unread: number;
      mentions: number;
    }[];
    const unread: Record<string, number> = {};
    const mentions: Record<string, number> = {};
    for (const row of rows) {
      if (row.unread > 0) unread[row.channel_id] = row.unread;
      if (row.mentions > 0) mentions[row.channel_id] = row.mentions;
    }
    return { unread, mentions };
  }
}
