import type { Context } from "../context.ts";
import { standUpInServer } from "../voice/voice.ts";
import { announceServer } from "./access.ts";

/** The member leaves the server's rooms and the server; those who stay see the server without them. */
export function removeFromServer(ctx: Context, serverId: string, userId: string): void {
  standUpInServer(ctx, serverId, userId);
  ctx.servers.removeMember(serverId, userId);
  announceServer(ctx, serverId);
}
