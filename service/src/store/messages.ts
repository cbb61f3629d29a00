import type Database from "better-sqlite3";
import { OrderedIds } from "../ids.ts";
import type { Message, MessagesPage } from "../schemas.ts";

const kReplyPreviewLength = 200;

const kSelect = `
  SELECT m.id, m.seq, m.channel_id, m.author_id, u.name AS author_name, u.image AS author_image, m.content,
         m.created_at, m.edited_at, m.pinned_at,
         r.id AS reply_id, r.author_id AS reply_author_id, ru.name AS reply_author_name, r.content AS reply_content
  FROM messages m
  JOIN users u ON u.id = m.author_id
  LEFT JOIN messages r ON r.id = m.reply_to_id
  LEFT JOIN users ru ON ru.id = r.author_id`;

interface MessageRow {
  id: string;
  seq: number;
  channel_id: string;
  author_id: string;
  author_name: string;
  author_image: string | null;
  content: string;
  created_at: number;
  edited_at: number | null;
  pinned_at: number | null;
  reply_id: string | null;
  reply_author_id: string | null;
  reply_author_name: string | null;
  reply_content: string | null;
}

function toMessage(row: MessageRow): Message {
  return {
    id: row.id,
    channelId: row.channel_id,
    authorId: row.author_id,
    authorName: row.author_name,
    authorImage: row.author_image,
    content: row.content,
    createdAt: row.created_at,
    editedAt: row.edited_at,
    pinnedAt: row.pinned_at,
    replyTo:
      row.reply_id === null
        ? null
        : {
            id: row.reply_id,
            authorId: row.reply_author_id ?? "",
            authorName: row.reply_author_name ?? "",
            content: Array.from(row.reply_content ?? "")
              .slice(0, kReplyPreviewLength)
              .join(""),
          },
  };
}

export class Messages {
  // Clients order messages by time, then by id: ids follow creation, so messages of one millisecond keep their order.
  private readonly ids = new OrderedIds();

  constructor(private readonly db: Database.Database) {}

  insert(input: { channelId: string; authorId: string; content: string; replyToId: string | null }): Message {
    const { id, time } = this.ids.next();
    this.db
      .prepare(
        "INSERT INTO messages (id, channel_id, author_id, content, created_at, reply_to_id) VALUES (?, ?, ?, ?, ?, ?)",
      )
      .run(id, input.channelId, input.authorId, input.content, time, input.replyToId);
    return this.record(id)!;
  }

  record(id: string): Message | undefined {
    const row = this.db.prepare(`${kSelect} WHERE m.id = ?`).get(id) as MessageRow | undefined;
    return row && toMessage(row);
  }

  inChannel(id: string, channelId: string): boolean {
    return (
      this.db.prepare("SELECT 1 FROM messages WHERE id = ? AND channel_id = ?").get(id, channelId) !==
      undefined
    );
  }

  /**
   * The newest `limit` messages before `before` (or the newest of all), oldest first. An anchor that is gone (a
   * deleted message) still marks its place by its id; undefined for an anchor that is no message id at all.
   */
  page(channelId: string, limit: number, before?: string): MessagesPage | undefined {
    let rows: MessageRow[];
    const anchor =
      before === undefined
        ? undefined
        : (this.db
            .prepare("SELECT seq FROM messages WHERE id = ? AND channel_id = ?")
            .get(before, channelId) as { seq: number } | undefined);
    if (before !== undefined && !anchor) {
      if (!OrderedIds.isOrderedId(before)) return undefined;
      rows = this.db
        .prepare(`${kSelect} WHERE m.channel_id = ? AND m.id < ? ORDER BY m.seq DESC LIMIT ?`)
        .all(channelId, before, limit + 1) as MessageRow[];
    } else {
      rows = this.db
        .prepare(`${kSelect} WHERE m.channel_id = ? AND m.seq < ? ORDER BY m.seq DESC LIMIT ?`)
        .all(channelId, anchor?.seq ?? Number.MAX_SAFE_INTEGER, limit + 1) as MessageRow[];
    }
    const hasMore = rows.length > limit;
    return { messages: rows.slice(0, limit).reverse().map(toMessage), hasMore };
  }

  last(channelId: string): Message | null {
    const row = this.db
      .prepare(`${kSelect} WHERE m.channel_id = ? ORDER BY m.seq DESC LIMIT 1`)
      .get(channelId) as MessageRow | undefined;
    return row ? toMessage(row) : null;
  }

  pins(channelId: string): Message[] {
    const rows = this.db
      .prepare(
        `${kSelect} WHERE m.channel_id = ? AND m.pinned_at IS NOT NULL ORDER BY m.pinned_at DESC, m.seq DESC`,
      )
      .all(channelId) as MessageRow[];
    return rows.map(toMessage);
  }

  edit(id: string, content: string): Message {
    this.db
      .prepare("UPDATE messages SET content = ?, edited_at = ? WHERE id = ?")
      .run(content, Date.now(), id);
    return this.record(id)!;
  }

  setPinned(id: string, pinned: boolean): Message {
    this.db.prepare("UPDATE messages SET pinned_at = ? WHERE id = ?").run(pinned ? Date.now() : null, id);
    return this.record(id)!;
  }

  remove(id: string): void {
    this.db.prepare("DELETE FROM messages WHERE id = ?").run(id);
  }
}
