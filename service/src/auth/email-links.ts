import type Database from "better-sqlite3";
import { hashSecret, newSecret } from "../ids.ts";

export type LinkPurpose = "verify" | "reset";

const kLinkLifetimeMs = 60 * 60 * 1000;

/** One-time secrets carried by the links in verification and reset mails; a new one replaces the older ones. */
export class EmailLinks {
  constructor(private readonly db: Database.Database) {}

  create(userId: string, purpose: LinkPurpose): string {
    const secret = newSecret();
    this.db.prepare("DELETE FROM email_tokens WHERE user_id = ? AND purpose = ?").run(userId, purpose);
    this.db
      .prepare("INSERT INTO email_tokens (token_hash, user_id, purpose, expires_at) VALUES (?, ?, ?, ?)")
      .run(hashSecret(secret), userId, purpose, Date.now() + kLinkLifetimeMs);
    return secret;
  }

  /** The user the secret was made for, once; unknown, used and expired secrets give undefined. */
  consume(secret: string, purpose: LinkPurpose): string | undefined {
    const hash = hashSecret(secret);
    const row = this.db
      .prepare("SELECT user_id, expires_at FROM email_tokens WHERE token_hash = ? AND purpose = ?")
      .get(hash, purpose) as { user_id: string; expires_at: number } | undefined;
    if (!row) return undefined;
    this.db.prepare("DELETE FROM email_tokens WHERE token_hash = ?").run(hash);
    return row.expires_at > Date.now() ? row.user_id : undefined;
  }
}
