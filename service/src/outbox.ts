import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type Database from "better-sqlite3";

export type MailPurpose = "verify" | "reset";

export interface Mail {
  id: number;
  to: string;
  purpose: MailPurpose;
  subject: string;
  body: string;
  link: string;
  createdAt: number;
}

/**
 * No mail leaves the machine: every message is kept in the database (test runs read it back) and, when a folder is
 * set, also written there as a text file for a developer to open. The log names the file, never the link.
 */
export class Outbox {
  constructor(
    private readonly db: Database.Database,
    private readonly folder: string | undefined,
    private readonly log: (line: string) => void,
  ) {}

  send(mail: Omit<Mail, "id" | "createdAt">): void {
    const createdAt = Date.now();
    const { lastInsertRowid } = this.db
      .prepare(
        "INSERT INTO outbox (recipient, purpose, subject, body, link, created_at) VALUES (?, ?, ?, ?, ?, ?)",
      )
      .run(mail.to, mail.purpose, mail.subject, mail.body, mail.link, createdAt);
    if (!this.folder) return;
    mkdirSync(this.folder, { recursive: true });
    const file = join(this.folder, `${createdAt}-${String(lastInsertRowid)}-${mail.purpose}.txt`);
    writeFileSync(file, `Para: ${mail.to}\nAssunto: ${mail.subject}\n\n${mail.body}\n`, { mode: 0o600 });
    this.log(`mail (${mail.purpose}) written to ${file}`);
  }

  list(to?: string): Mail[] {
    const rows = this.db
      .prepare(
        "SELECT id, recipient, purpose, subject, body, link, created_at FROM outbox WHERE ? IS NULL OR recipient = ? ORDER BY id",
      )
      .all(to ?? null, to ?? null) as {
      id: number;
      recipient: string;
      purpose: MailPurpose;
      subject: string;
      body: string;
      link: string;
      created_at: number;
    }[];
    return rows.map((row) => ({
      id: row.id,
      to: row.recipient,
      purpose: row.purpose,
      subject: row.subject,
      body: row.body,
      link: row.link,
      createdAt: row.created_at,
    }));
  }
}
