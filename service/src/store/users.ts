import type Database from "better-sqlite3";
import type { User } from "../schemas.ts";

export interface Account {
  id: string;
  email: string | null;
  username: string | null;
  name: string;
  image: string | null;
  passwordHash: string | null;
  emailVerified: boolean;
  guest: boolean;
}

interface AccountRow {
  id: string;
  email: string | null;
  username: string | null;
  name: string;
  image: string | null;
  password_hash: string | null;
  email_verified: number;
  guest: number;
}

const kColumns = "id, email, username, name, image, password_hash, email_verified, guest";

function toAccount(row: AccountRow | undefined): Account | undefined {
  if (!row) return undefined;
  return {
    id: row.id,
    email: row.email,
    username: row.username,
    name: row.name,
    image: row.image,
    passwordHash: row.password_hash,
    emailVerified: row.email_verified === 1,
    guest: row.guest === 1,
  };
}

export function userRecord(account: Pick<Account, "id" | "name" | "username" | "image">): User {
  return {
    id: account.id,
    name: account.name,
    username: account.username,
    image: account.image,
  };
}

export class Users {
  constructor(private readonly db: Database.Database) {}

  byId(id: string): Account | undefined {
    return toAccount(
      this.db.prepare(`SELECT ${kColumns} FROM users WHERE id = ?`).get(id) as AccountRow | undefined,
    );
  }

  byEmail(email: string): Account | undefined {
    return toAccount(
      this.db.prepare(`SELECT ${kColumns} FROM users WHERE email = ?`).get(email) as AccountRow | undefined,
    );
  }

  usernameTaken(username: string): boolean {
    return this.db.prepare("SELECT 1 FROM users WHERE username = ?").get(username) !== undefined;
  }

  create(account: Omit<Account, "image"> & { image?: string | null }): Account {
    this.db
      .prepare(`INSERT INTO users (${kColumns}, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`)
      .run(
        account.id,
        account.email,
        account.username,
        account.name,
        account.image ?? null,
        account.passwordHash,
        account.emailVerified ? 1 : 0,
        account.guest ? 1 : 0,
        Date.now(),
      );
    return this.byId(account.id)!;
  }

  setPassword(id: string, passwordHash: string): void {
    this.db.prepare("UPDATE users SET password_hash = ? WHERE id = ?").run(passwordHash, id);
  }

  setImage(id: string, image: string | null): void {
    this.db.prepare("UPDATE users SET image = ? WHERE id = ?").run(image, id);
  }

  setName(id: string, name: string): void {
    this.db.prepare("UPDATE users SET name = ? WHERE id = ?").run(name, id);
  }

  /** A change the user makes; the name chosen at sign-up is not one. */
  changeUsername(id: string, username: string, at: number): void {
    this.db
      .prepare("UPDATE users SET username = ?, username_changed_at = ? WHERE id = ?")
      .run(username, at, id);
  }

  /** When the user last changed their user name, or null when they never did. */
  usernameChangedAt(id: string): number | null {
    const row = this.db.prepare("SELECT username_changed_at AS at FROM users WHERE id = ?").get(id) as
      { at: number | null } | undefined;
    return row?.at ?? null;
  }

  byUsername(username: string): Account | undefined {
    return toAccount(
      this.db.prepare(`SELECT ${kColumns} FROM users WHERE username = ?`).get(username) as
        AccountRow | undefined,
    );
  }

  markVerified(id: string): void {
    this.db.prepare("UPDATE users SET email_verified = 1 WHERE id = ?").run(id);
  }
}
