import type Database from "better-sqlite3";
import { newId } from "../ids.ts";
import type { ChannelKind, Direction } from "../schemas.ts";
import { renumber, stepped } from "./positions.ts";

export interface ChannelRow {
  id: string;
  server_id: string;
  kind: ChannelKind;
  category_id: string | null;
}

/**
 * Channels and categories of a server and their order. Positions count within a group: the channels of one kind in
 * one category (or outside every category), and the server's categories. Every change renumbers the groups it
 * touched from 0, so positions never leave gaps or ties.
 */
export class Layout {
  constructor(private readonly db: Database.Database) {}

  channel(channelId: string): ChannelRow | undefined {
    return this.db
      .prepare("SELECT id, server_id, kind, category_id FROM channels WHERE id = ?")
      .get(channelId) as ChannelRow | undefined;
  }

  /** The server a category belongs to. */
  serverOfCategory(categoryId: string): string | undefined {
    return this.db.prepare("SELECT server_id FROM categories WHERE id = ?").pluck().get(categoryId) as
      string | undefined;
  }

  createCategory(serverId: string, name: string): void {
    const count = this.categoryIds(serverId).length;
    this.db
      .prepare("INSERT INTO categories (id, server_id, name, position) VALUES (?, ?, ?, ?)")
      .run(newId(), serverId, name, count);
  }

  createChannel(serverId: string, kind: ChannelKind, name: string, categoryId: string | null): string {
    const id = newId();
    const count = this.groupIds(serverId, kind, categoryId).length;
    this.db
      .prepare(
        "INSERT INTO channels (id, server_id, kind, name, position, category_id) VALUES (?, ?, ?, ?, ?, ?)",
      )
      .run(id, serverId, kind, name, count, categoryId);
    return id;
  }

  renameChannel(channelId: string, name: string): void {
    this.db.prepare("UPDATE channels SET name = ? WHERE id = ?").run(name, channelId);
  }

  renameCategory(categoryId: string, name: string): void {
    this.db.prepare("UPDATE categories SET name = ? WHERE id = ?").run(name, categoryId);
  }

  /** One step up or down inside its group; at the edge nothing changes. */
  moveChannel(channel: ChannelRow, direction: Direction): void {
    const ids = this.groupIds(channel.server_id, channel.kind, channel.category_id);
    this.db.transaction(() => this.renumberChannels(stepped(ids, channel.id, direction)))();
  }

  moveCategory(serverId: string, categoryId: string, direction: Direction): void {
    const ids = this.categoryIds(serverId);
    this.db.transaction(() => this.renumberCategories(stepped(ids, categoryId, direction)))();
  }

  /** To the end of another group (or the same one, which changes nothing). */
  setChannelCategory(channel: ChannelRow, categoryId: string | null): void {
    if (categoryId === channel.category_id) return;
    this.placeChannel(channel, categoryId, Number.MAX_SAFE_INTEGER);
  }

  /** Into a group at an index bounded to its size; the group it left closes up. */
  placeChannel(channel: ChannelRow, categoryId: string | null, index: number): void {
    const { server_id: serverId, kind } = channel;
    this.db.transaction(() => {
      const inside = this.groupIds(serverId, kind, categoryId).filter((id) => id !== channel.id);
      inside.splice(Math.min(Math.max(index, 0), inside.length), 0, channel.id);
      this.db.prepare("UPDATE channels SET category_id = ? WHERE id = ?").run(categoryId, channel.id);
      this.renumberChannels(inside);
      if (channel.category_id !== categoryId)
        this.renumberChannels(this.groupIds(serverId, kind, channel.category_id));
    })();
  }

  placeCategory(serverId: string, categoryId: string, index: number): void {
    const ids = this.categoryIds(serverId).filter((id) => id !== categoryId);
    ids.splice(Math.min(Math.max(index, 0), ids.length), 0, categoryId);
    this.db.transaction(() => this.renumberCategories(ids))();
  }

  /** A text channel takes its messages and read counts with it. */
  deleteChannel(channel: ChannelRow): void {
    this.db.transaction(() => {
      this.db.prepare("DELETE FROM channels WHERE id = ?").run(channel.id);
      if (channel.kind === "text") {
        this.db.prepare("DELETE FROM messages WHERE channel_id = ?").run(channel.id);
        this.db.prepare("DELETE FROM read_states WHERE channel_id = ?").run(channel.id);
      }
      this.renumberChannels(this.groupIds(channel.server_id, channel.kind, channel.category_id));
    })();
  }

  /** Its channels stay, moved to the end of the uncategorised groups in their order. */
  deleteCategory(serverId: string, categoryId: string): void {
    this.db.transaction(() => {
      const moved = (kind: ChannelKind) => this.groupIds(serverId, kind, categoryId);
      const groups = (["text", "voice"] as const).map((kind) => [
        ...this.groupIds(serverId, kind, null),
        ...moved(kind),
      ]);
      this.db.prepare("DELETE FROM categories WHERE id = ?").run(categoryId);
      for (const ids of groups) this.renumberChannels(ids);
      this.renumberCategories(this.categoryIds(serverId));
    })();
  }

  private groupIds(serverId: string, kind: ChannelKind, categoryId: string | null): string[] {
    return this.db
      .prepare(
        "SELECT id FROM channels WHERE server_id = ? AND kind = ? AND category_id IS ? ORDER BY position, id",
      )
      .pluck()
      .all(serverId, kind, categoryId) as string[];
  }

  private categoryIds(serverId: string): string[] {
    return this.db
      .prepare("SELECT id FROM categories WHERE server_id = ? ORDER BY position, id")
      .pluck()
      .all(serverId) as string[];
  }

  private renumberChannels(ids: readonly string[]): void {
    renumber(this.db, "channels", ids);
  }

  private renumberCategories(ids: readonly string[]): void {
    renumber(this.db, "categories", ids);
  }
}
