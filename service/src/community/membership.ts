import type { Servers } from "../store/servers.ts";
import { standUpInServer, type VoicePorts } from "../voice/voice.ts";
import { announceServer, type AccessPorts } from "./access.ts";

export interface MembershipPorts extends AccessPorts, VoicePorts {
  servers: Servers;
}

/** The member leaves the server's rooms and the server; those who stay see the server without them. */
export function removeFromServer(ctx: MembershipPorts, serverId: string, userId: string): void {
  standUpInServer(ctx, serverId, userId);
  ctx.servers.removeMember(serverId, userId);
  announceServer(ctx, serverId);
}
