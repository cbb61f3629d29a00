import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { announceServer, memberServer, requirePermission } from "../community/access.ts";
import { removeFromServer } from "../community/membership.ts";
import type { Hub } from "../gateway/hub.ts";
import type { Presence } from "../gateway/presence.ts";
import { forbidden, HttpError } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import { receiveImage, type MediaFilePorts } from "../media/files.ts";
import {
  CreateServerRequest,
  JoinServerRequest,
  Permission,
  ServerOrderRequest,
  UpdateServerRequest,
  type InvitePreview,
} from "../schemas.ts";
import type { Bans } from "../store/bans.ts";
import type { Servers } from "../store/servers.ts";
import { standUpInServer, type VoicePorts } from "../voice/voice.ts";

export interface ServerRoutesPorts extends AuthenticatePorts, MediaFilePorts, VoicePorts {
  servers: Servers;
  bans: Bans;
  hub: Hub;
  presence: Presence;
}

export function addServerRoutes(router: Router, ctx: ServerRoutesPorts): void {
  router.post("/servers", async (req) => {
    const { account } = authenticate(ctx, req);
    const { name } = await req.body(CreateServerRequest);
    const server = ctx.servers.record(ctx.servers.create(name, account.id))!;
    ctx.hub.sendToUser(account.id, { t: "server:created", d: { server } });
    return { json: server };
  });

  router.post("/servers/join", async (req) => {
    const { account } = authenticate(ctx, req);
    const { inviteCode } = await req.body(JoinServerRequest);
    const serverId = ctx.servers.byInviteCode(inviteCode);
    if (serverId === undefined) throw new HttpError(404, "invalid_invite", "Esse convite não vale mais.");
    if (ctx.bans.isBanned(serverId, account.id))
      throw new HttpError(403, "banned", "Você foi banido deste servidor.");
    if (!ctx.servers.addMember(serverId, account.id)) return { json: ctx.servers.record(serverId) };
    const server = ctx.servers.record(serverId)!;
    const member = server.members.find((m) => m.id === account.id)!;
    const others = server.members.map((m) => m.id).filter((id) => id !== account.id);
    ctx.hub.sendToUsers(others, { t: "server:member_joined", d: { serverId, member } });
    ctx.hub.sendToUser(account.id, { t: "server:created", d: { server } });
    ctx.presence.introduce(account.id, others);
    return { json: server };
  });

  router.patch("/servers/:id", async (req) => {
    const { account } = authenticate(ctx, req);
    const server = memberServer(ctx, req.params.id, account.id);
    const change = await req.body(UpdateServerRequest);
    requirePermission(server, account.id, Permission.MANAGE_SERVER);
    ctx.servers.update(server.id, change);
    return { json: announceServer(ctx, server.id) };
  });

  router.post("/servers/:id/icon", async (req) => {
    const { account } = authenticate(ctx, req);
    const server = memberServer(ctx, req.params.id, account.id);
    requirePermission(server, account.id, Permission.MANAGE_SERVER);
    ctx.servers.update(server.id, { image: await receiveImage(ctx, req, account.id) });
    return { json: announceServer(ctx, server.id) };
  });

  router.post("/servers/:id/invite/regenerate", (req) => {
    const { account } = authenticate(ctx, req);
    const server = memberServer(ctx, req.params.id, account.id);
    requirePermission(server, account.id, Permission.MANAGE_SERVER);
    ctx.servers.regenerateInvite(server.id);
    return { json: announceServer(ctx, server.id) };
  });

  router.post("/servers/:id/leave", (req) => {
    const { account } = authenticate(ctx, req);
    const server = memberServer(ctx, req.params.id, account.id);
    if (server.ownerId === account.id) {
      throw new HttpError(
        400,
        "owner_cannot_leave",
        "Quem criou o servidor não pode sair dele; dá para excluí-lo.",
      );
    }
    removeFromServer(ctx, server.id, account.id);
    ctx.hub.sendToUser(account.id, { t: "server:deleted", d: { serverId: server.id } });
    return { status: 204 };
  });

  router.delete("/servers/:id", (req) => {
    const { account } = authenticate(ctx, req);
    const server = memberServer(ctx, req.params.id, account.id);
    if (server.ownerId !== account.id) throw forbidden();
    standUpInServer(ctx, server.id);
    const memberIds = server.members.map((m) => m.id);
    ctx.servers.remove(server.id);
    ctx.hub.sendToUsers(memberIds, { t: "server:deleted", d: { serverId: server.id } });
    return { status: 204 };
  });

  router.put("/me/server-order", async (req) => {
    const { account } = authenticate(ctx, req);
    const { serverIds } = await req.body(ServerOrderRequest);
    ctx.servers.setOrder(account.id, serverIds);
    return { status: 204 };
  });

  router.get("/invites/:code/preview", (req) => {
    authenticate(ctx, req);
    const serverId = ctx.servers.byInviteCode(req.params.code!);
    const server = serverId === undefined ? undefined : ctx.servers.record(serverId);
    if (!server) throw new HttpError(404, "invalid_invite", "Esse convite não vale mais.");
    const preview: InvitePreview = { id: server.id, name: server.name, memberCount: server.members.length };
    if (server.image) preview.image = server.image;
    return { json: preview };
  });
}
