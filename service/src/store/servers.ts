import type Database from "better-sqlite3";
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

  /** The user's servers in the order they joined them. */
  recordsOf(userId: string): Server[] {
    const rows = this.db
      .prepare(
        `SELECT s.id, s.name, s.owner_id, s.invite_code, s.image, s.capture_protected
         FROM servers s JOIN members m ON m.server_id = s.id
         WHERE m.user_id = ? ORDER BY m.joined_at, m.rowid`,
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
