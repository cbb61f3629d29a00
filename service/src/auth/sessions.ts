import type Database from "better-sqlite3";
import { hashSecret, newSecret } from "../ids.ts";

const kSessionLifetimeMs = 60 * 24 * 60 * 60 * 1000;

export interface SessionInfo {
  userId: string;
  tokenHash: string;
  expiresAt: number;
}

/** Bearer tokens: random, handed out once, stored only as their hash, revocable one by one or per user. */
export class Sessions {
  constructor(private readonly db: Database.Database) {}

  issue(userId: string): string {
    const token = newSecret();
    const now = Date.now();
    this.db
      .prepare("INSERT INTO sessions (token_hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)")
      .run(hashSecret(token), userId, now, now + kSessionLifetimeMs);
    return token;
  }

  lookup(token: string): SessionInfo | undefined {
    const row = this.db
      .prepare("SELECT token_hash, user_id, expires_at FROM sessions WHERE token_hash = ?")
      .get(hashSecret(token)) as { token_hash: string; user_id: string; expires_at: number } | undefined;
    if (!row || row.expires_at <= Date.now()) return undefined;
    return {
      userId: row.user_id,
      tokenHash: row.token_hash,
      expiresAt: row.expires_at,
    };
  }

  revoke(tokenHash: string): void {
    this.db.prepare("DELETE FROM sessions WHERE token_hash = ?").run(tokenHash);
  }

  /** Every session of the user except `keep`; returns the hashes revoked so their sockets can be closed. */
  revokeAllOf(userId: string, keep?: string): string[] {
    const rows = this.db
      .prepare("SELECT token_hash FROM sessions WHERE user_id = ? AND token_hash IS NOT ?")
      .all(userId, keep ?? null) as { token_hash: string }[];
    this.db
      .prepare("DELETE FROM sessions WHERE user_id = ? AND token_hash IS NOT ?")
      .run(userId, keep ?? null);
    return rows.map((row) => row.token_hash);
  }
}
