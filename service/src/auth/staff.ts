// Who is the service's staff: marked in the store, or named (username or e-mail) in the service's settings.
import type Database from "better-sqlite3";
import type { Account } from "../store/users.ts";

export interface StaffPorts {
  db: Database.Database;
  /** Usernames and e-mails, in lower case, of the service's staff named in its settings. */
  staffNames: ReadonlySet<string>;
}

export function isStaff(ctx: StaffPorts, account: Account): boolean {
  const marked = ctx.db.prepare("SELECT staff FROM users WHERE id = ?").pluck().get(account.id) === 1;
  const named = [account.username, account.email].some(
    (n) => n !== null && ctx.staffNames.has(n.toLowerCase()),
  );
  return marked || named;
}
