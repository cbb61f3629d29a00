import { unauthorized } from "../http/errors.ts";
import type { ApiRequest } from "../http/router.ts";
import type { Account, Users } from "../store/users.ts";
import type { SessionInfo, Sessions } from "./sessions.ts";

export interface AuthenticatePorts {
  users: Users;
  sessions: Sessions;
}

export interface Caller {
  account: Account;
  session: SessionInfo;
}

export function bearerToken(req: ApiRequest): string | undefined {
  const match = /^Bearer (\S+)$/.exec(req.header("authorization") ?? "");
  return match?.[1];
}

/** The signed-in caller, or a 401 for a missing, unknown, expired or revoked token. */
export function authenticate(ctx: AuthenticatePorts, req: ApiRequest): Caller {
  const token = bearerToken(req);
  const session = token === undefined ? undefined : ctx.sessions.lookup(token);
  const account = session && ctx.users.byId(session.userId);
  if (!session || !account) throw unauthorized();
  return { account, session };
}
