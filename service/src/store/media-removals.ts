import type Database from "better-sqlite3";

/** One removal the media server has still to be told of: from that second on, the identity's older tokens stop. */
export interface MediaRemoval {
  roomId: string;
  identity: string;
  revokeBeforeS: number;
  createdAt: number;
}

/**
 * Removals from media rooms the media server has not yet taken, kept in the database so that one made while the
 * media server was away, or just before this service stopped, still reaches it.
 */
export class MediaRemovals {
  constructor(private readonly db: Database.Database) {}

  /** Keeps the later second when the identity already waits to be removed from that room. */
  add(removals: readonly Omit<MediaRemoval, "createdAt">[], now = Date.now()): void {
    const insert = this.db.prepare(
      `INSERT INTO media_removals (room_id, identity, revoke_before_s, created_at) VALUES (?, ?, ?, ?)
       ON CONFLICT (room_id, identity) DO UPDATE
       SET revoke_before_s = max(revoke_before_s, excluded.revoke_before_s), created_at = excluded.created_at`,
    );
    this.db.transaction(() => {
      for (const r of removals) insert.run(r.roomId, r.identity, r.revokeBeforeS, now);
    })();
  }

  /** Done with it, unless a later removal of the same identity took its place meanwhile. */
  delivered(removal: MediaRemoval): void {
    this.db
      .prepare("DELETE FROM media_removals WHERE room_id = ? AND identity = ? AND revoke_before_s <= ?")
      .run(removal.roomId, removal.identity, removal.revokeBeforeS);
  }

  /** Oldest first. */
  pending(): MediaRemoval[] {
    return (
      this.db
        .prepare(
          "SELECT room_id, identity, revoke_before_s, created_at FROM media_removals ORDER BY created_at",
        )
        .all() as { room_id: string; identity: string; revoke_before_s: number; created_at: number }[]
    ).map((row) => ({
      roomId: row.room_id,
      identity: row.identity,
      revokeBeforeS: row.revoke_before_s,
      createdAt: row.created_at,
    }));
  }
}
