// Who is the service's staff: marked in the store, or named (username or e-mail) in the service's settings.
import type { Context } from "../context.ts";
import type { Account } from "../store/users.ts";

export function isStaff(ctx: Context, account: Account): boolean {
  const marked = ctx.db.prepare("SELECT staff FROM users WHERE id = ?").pluck().get(account.id) === 1;
  const named = [account.username, account.email].some(
    (n) => n !== null && ctx.staffNames.has(n.toLowerCase()),
  );
  return marked || named;
}
