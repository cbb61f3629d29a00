import type Database from "better-sqlite3";
import { newId } from "../ids.ts";
import type { Direction } from "../schemas.ts";
import { renumber, stepped } from "./positions.ts";

export interface RoleFields {
  name: string;
  color: string | null;
  permissions: number;
  hoist: boolean;
}

/** A server's roles; positions run from 0 (the top of the hierarchy) without gaps. */
export class Roles {
  constructor(private readonly db: Database.Database) {}

  serverOf(roleId: string): string | undefined {
    return this.db.prepare("SELECT server_id FROM roles WHERE id = ?").pluck().get(roleId) as
      string | undefined;
  }

  /** A new role goes to the bottom of the hierarchy. */
  create(serverId: string, role: RoleFields): string {
    const id = newId();
    const count = this.idsOf(serverId).length;
    this.db
      .prepare(
        "INSERT INTO roles (id, server_id, name, color, position, hoist, permissions) VALUES (?, ?, ?, ?, ?, ?, ?)",
      )
      .run(id, serverId, role.name, role.color, count, role.hoist ? 1 : 0, role.permissions);
    return id;
  }

  update(roleId: string, role: RoleFields): void {
    this.db
      .prepare("UPDATE roles SET name = ?, color = ?, hoist = ?, permissions = ? WHERE id = ?")
      .run(role.name, role.color, role.hoist ? 1 : 0, role.permissions, roleId);
  }

  remove(serverId: string, roleId: string): void {
    this.db.transaction(() => {
      this.db.prepare("DELETE FROM roles WHERE id = ?").run(roleId);
      renumber(this.db, "roles", this.idsOf(serverId));
    })();
  }

  /** Swaps the role with its neighbour; at the edge nothing changes. */
  move(serverId: string, roleId: string, direction: Direction): void {
    const ids = stepped(this.idsOf(serverId), roleId, direction);
    this.db.transaction(() => renumber(this.db, "roles", ids))();
  }

  setMemberRoles(serverId: string, userId: string, roleIds: readonly string[]): void {
    this.db.transaction(() => {
      this.db.prepare("DELETE FROM member_roles WHERE server_id = ? AND user_id = ?").run(serverId, userId);
      const add = this.db.prepare(
        "INSERT OR IGNORE INTO member_roles (server_id, user_id, role_id) VALUES (?, ?, ?)",
      );
      for (const roleId of roleIds) add.run(serverId, userId, roleId);
    })();
  }

  private idsOf(serverId: string): string[] {
    return this.db
      .prepare("SELECT id FROM roles WHERE server_id = ? ORDER BY position, id")
      .pluck()
      .all(serverId) as string[];
  }
}
