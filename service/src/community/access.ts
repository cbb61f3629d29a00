import type { Hub } from "../gateway/hub.ts";
import { forbidden, notFound } from "../http/errors.ts";
import { hasPermission, roleContextOf, type Server } from "../schemas.ts";
import type { Servers } from "../store/servers.ts";

export interface AccessPorts {
  servers: Servers;
  hub: Hub;
}

/** The server when the user is in it; a 404 otherwise, so the ids of others' servers stay hidden. */
export function memberServer(ctx: AccessPorts, serverId: string | undefined, userId: string): Server {
  const server = serverId === undefined ? undefined : ctx.servers.record(serverId);
  if (!server || !server.members.some((m) => m.id === userId)) throw notFound("Servidor não encontrado.");
  return server;
}

export function requirePermission(server: Server, userId: string, bit: number): void {
  if (!hasPermission(roleContextOf(server, userId), bit)) throw forbidden();
}

/** Every member gets the server as it is now; the record is also the answer of the request that changed it. */
export function announceServer(ctx: AccessPorts, serverId: string): Server {
  const server = ctx.servers.record(serverId)!;
  ctx.hub.sendToUsers(
    server.members.map((m) => m.id),
    { t: "server:updated", d: { server } },
  );
  return server;
}

/** A change to a user's name or picture shows in every server they are in. */
export function announceServersOf(ctx: AccessPorts, userId: string): void {
  for (const server of ctx.servers.recordsOf(userId)) announceServer(ctx, server.id);
}
