import type Database from "better-sqlite3";
import { newId, newInviteCode } from "../ids.ts";
import type { Server } from "../schemas.ts";

interface ServerRow {
  id: string;
  name: string;
  owner_id: string;
  invite_code: string;
  image: string | null;
  capture_protected: number;
}

export class Servers {
  constructor(private readonly db: Database.Database) {}

  record(serverId: string): Server | undefined {
    const row = this.db
      .prepare("SELECT id, name, owner_id, invite_code, image, capture_protected FROM servers WHERE id = ?")
      .get(serverId) as ServerRow | undefined;
    return row && this.build(row);
  }

  /** The user's servers in the user's own order; servers never placed follow in the order they were joined. */
  recordsOf(userId: string): Server[] {
    const rows = this.db
      .prepare(
        `SELECT s.id, s.name, s.owner_id, s.invite_code, s.image, s.capture_protected
         FROM servers s JOIN members m ON m.server_id = s.id
         WHERE m.user_id = ? ORDER BY m.sort_index IS NULL, m.sort_index, m.joined_at, m.rowid`,
      )
      .all(userId) as ServerRow[];
    return rows.map((row) => this.build(row));
  }

  byInviteCode(code: string): string | undefined {
    const row = this.db.prepare("SELECT id FROM servers WHERE invite_code = ?").get(code) as
      { id: string } | undefined;
    return row?.id;
  }

  isMember(serverId: string, userId: string): boolean {
    return (
      this.db.prepare("SELECT 1 FROM members WHERE server_id = ? AND user_id = ?").get(serverId, userId) !==
      undefined
    );
  }

  memberIds(serverId: string): string[] {
    const rows = this.db.prepare("SELECT user_id FROM members WHERE server_id = ?").all(serverId) as {
      user_id: string;
    }[];
    return rows.map((row) => row.user_id);
  }

  /** Everyone who shares a server with the user, the user included. */
  coMemberIds(userId: string): string[] {
    const rows = this.db
      .prepare(
        `SELECT DISTINCT other.user_id FROM members mine
         JOIN members other ON other.server_id = mine.server_id WHERE mine.user_id = ?`,
      )
      .all(userId) as { user_id: string }[];
    return rows.map((row) => row.user_id);
  }

  /** The server a text channel belongs to. */
  serverOfTextChannel(channelId: string): string | undefined {
    const row = this.db
      .prepare("SELECT server_id FROM channels WHERE id = ? AND kind = 'text'")
      .get(channelId) as { server_id: string } | undefined;
    return row?.server_id;
  }

  /** A new server with one text channel and one voice room, its owner as its first member. */
  create(name: string, ownerId: string): string {
    const id = newId();
    this.db.transaction(() => {
      this.db
        .prepare("INSERT INTO servers (id, name, owner_id, invite_code, created_at) VALUES (?, ?, ?, ?, ?)")
        .run(id, name, ownerId, newInviteCode(), Date.now());
      const addChannel = this.db.prepare(
        "INSERT INTO channels (id, server_id, kind, name, position) VALUES (?, ?, ?, ?, 0)",
      );
      addChannel.run(newId(), id, "text", "geral");
      addChannel.run(newId(), id, "voice", "Sala");
      this.addMember(id, ownerId);
    })();
    return id;
  }

  update(serverId: string, change: { name?: string; captureProtected?: boolean; image?: string }): void {
    if (change.name !== undefined)
      this.db.prepare("UPDATE servers SET name = ? WHERE id = ?").run(change.name, serverId);
    if (change.captureProtected !== undefined) {
      this.db
        .prepare("UPDATE servers SET capture_protected = ? WHERE id = ?")
        .run(change.captureProtected ? 1 : 0, serverId);
    }
    if (change.image !== undefined)
      this.db.prepare("UPDATE servers SET image = ? WHERE id = ?").run(change.image, serverId);
  }

  regenerateInvite(serverId: string): void {
    this.db.prepare("UPDATE servers SET invite_code = ? WHERE id = ?").run(newInviteCode(), serverId);
  }

  /** The server with everything in it: channels' messages and read counts have no key to it, so they go by hand. */
  remove(serverId: string): void {
    this.db.transaction(() => {
      const channelIds = this.textChannelIds(serverId);
      const dropMessages = this.db.prepare("DELETE FROM messages WHERE channel_id = ?");
      const dropReads = this.db.prepare("DELETE FROM read_states WHERE channel_id = ?");
      for (const channelId of channelIds) {
        dropMessages.run(channelId);
        dropReads.run(channelId);
      }
      this.db.prepare("DELETE FROM servers WHERE id = ?").run(serverId);
    })();
  }

  textChannelIds(serverId: string): string[] {
    return this.db
      .prepare("SELECT id FROM channels WHERE server_id = ? AND kind = 'text'")
      .pluck()
      .all(serverId) as string[];
  }

  /** The member leaves with their roles and the counts of the server's channels. */
  removeMember(serverId: string, userId: string): void {
    this.db.transaction(() => {
      this.db.prepare("DELETE FROM members WHERE server_id = ? AND user_id = ?").run(serverId, userId);
      const dropReads = this.db.prepare("DELETE FROM read_states WHERE user_id = ? AND channel_id = ?");
      for (const channelId of this.textChannelIds(serverId)) dropReads.run(userId, channelId);
    })();
  }

  setVoiceMuted(serverId: string, userId: string, muted: boolean): void {
    this.db
      .prepare("UPDATE members SET voice_muted = ? WHERE server_id = ? AND user_id = ?")
      .run(muted ? 1 : 0, serverId, userId);
  }

  /** The user's order of their servers; ids of servers the user is not in are skipped. */
  setOrder(userId: string, serverIds: readonly string[]): void {
    this.db.transaction(() => {
      this.db.prepare("UPDATE members SET sort_index = NULL WHERE user_id = ?").run(userId);
      const place = this.db.prepare("UPDATE members SET sort_index = ? WHERE user_id = ? AND server_id = ?");
      serverIds.forEach((serverId, index) => place.run(index, userId, serverId));
    })();
  }

  /** The server a voice room belongs to. */
  serverOfVoiceRoom(roomId: string): string | undefined {
    const row = this.db
      .prepare("SELECT server_id FROM channels WHERE id = ? AND kind = 'voice'")
      .get(roomId) as { server_id: string } | undefined;
    return row?.server_id;
  }

  addMember(serverId: string, userId: string): boolean {
    const result = this.db
      .prepare("INSERT OR IGNORE INTO members (server_id, user_id, joined_at) VALUES (?, ?, ?)")
      .run(serverId, userId, Date.now());
    return result.changes > 0;
  }

  private build(row: ServerRow): Server {
    const roles = this.db
      .prepare(
        "SELECT id, name, color, position, hoist, permissions FROM roles WHERE server_id = ? ORDER BY position, id",
      )
      .all(row.id) as {
      id: string;
      name: string;
      color: string | null;
      position: number;
      hoist: number;
      permissions: number;
    }[];
    const categories = this.db
      .prepare("SELECT id, name, position FROM categories WHERE server_id = ? ORDER BY position, id")
      .all(row.id) as { id: string; name: string; position: number }[];
    const channels = this.db
      .prepare(
        "SELECT id, kind, name, position, category_id FROM channels WHERE server_id = ? ORDER BY position, id",
      )
      .all(row.id) as {
      id: string;
      kind: "text" | "voice";
      name: string;
      position: number;
      category_id: string | null;
    }[];
    const members = this.db
      .prepare(
        `SELECT u.id, u.name, u.username, u.image, m.voice_muted FROM members m JOIN users u ON u.id = m.user_id
         WHERE m.server_id = ? ORDER BY m.joined_at, m.rowid`,
      )
      .all(row.id) as {
      id: string;
      name: string;
      username: string | null;
      image: string | null;
      voice_muted: number;
    }[];
    const memberRoles = this.db
      .prepare("SELECT user_id, role_id FROM member_roles WHERE server_id = ?")
      .all(row.id) as {
      user_id: string;
      role_id: string;
    }[];
    const channel = (c: (typeof channels)[number]) => ({
      id: c.id,
      serverId: row.id,
      name: c.name,
      position: c.position,
      categoryId: c.category_id,
    });
    return {
      id: row.id,
      name: row.name,
      ownerId: row.owner_id,
      inviteCode: row.invite_code,
      image: row.image,
      captureProtected: row.capture_protected === 1,
      roles: roles.map((r) => ({
        id: r.id,
        serverId: row.id,
        name: r.name,
        color: r.color,
        position: r.position,
        hoist: r.hoist === 1,
        permissions: r.permissions,
      })),
      categories: categories.map((c) => ({
        id: c.id,
        serverId: row.id,
        name: c.name,
        position: c.position,
      })),
      textChannels: channels.filter((c) => c.kind === "text").map(channel),
      voiceRooms: channels.filter((c) => c.kind === "voice").map(channel),
      members: members.map((m) => ({
        id: m.id,
        name: m.name,
        username: m.username,
        image: m.image,
        roleIds: memberRoles.filter((mr) => mr.user_id === m.id).map((mr) => mr.role_id),
        voiceMuted: m.voice_muted === 1,
      })),
    };
  }
}
