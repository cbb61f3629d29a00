import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { announceServer, memberServer, requirePermission, type AccessPorts } from "../community/access.ts";
import { notFound } from "../http/errors.ts";
import { parseWith, type ApiRequest, type Router } from "../http/router.ts";
import {
  ChannelKind,
  CreateCategoryRequest,
  CreateChannelRequest,
  MoveCategoryRequest,
  MoveChannelRequest,
  Permission,
  PlaceCategoryRequest,
  PlaceChannelRequest,
  RenameCategoryRequest,
  RenameChannelRequest,
  SetChannelCategoryRequest,
  type Server,
} from "../schemas.ts";
import type { ChannelRow, Layout } from "../store/layout.ts";
import { standUpInRoom, type VoicePorts } from "../voice/voice.ts";

export interface LayoutRoutesPorts extends AccessPorts, AuthenticatePorts, VoicePorts {
  layout: Layout;
}

/** Creating, renaming, ordering and deleting channels and categories all need the channel permission. */
export function addLayoutRoutes(router: Router, ctx: LayoutRoutesPorts): void {
  const manager = (req: ApiRequest, serverId: string | undefined): Server => {
    const { account } = authenticate(ctx, req);
    const server = memberServer(ctx, serverId, account.id);
    requirePermission(server, account.id, Permission.MANAGE_CHANNELS);
    return server;
  };
  /** The channel of that kind in a server the caller manages. */
  const channelOf = (req: ApiRequest, kind: string | undefined) => {
    const channel = ctx.layout.channel(req.params.id!);
    const server = manager(req, channel?.server_id);
    if (!channel || channel.kind !== kind) throw notFound("Canal não encontrado.");
    return { server, channel };
  };
  const categoryOf = (req: ApiRequest) => {
    const server = manager(req, ctx.layout.serverOfCategory(req.params.id!));
    return { server, categoryId: req.params.id! };
  };
  /** A target category must be one of the same server; none means outside every category. */
  const targetCategory = (server: Server, categoryId: string | null | undefined): string | null => {
    if (categoryId == null) return null;
    if (!server.categories.some((c) => c.id === categoryId)) throw notFound("Categoria não encontrada.");
    return categoryId;
  };
  const changed = (server: Server) => ({ json: announceServer(ctx, server.id) });

  router.post("/servers/:id/categories", async (req) => {
    const server = manager(req, req.params.id);
    const { name } = await req.body(CreateCategoryRequest);
    ctx.layout.createCategory(server.id, name);
    return changed(server);
  });

  router.post("/servers/:id/channels", async (req) => {
    const server = manager(req, req.params.id);
    const body = await req.body(CreateChannelRequest);
    ctx.layout.createChannel(server.id, body.kind, body.name, targetCategory(server, body.categoryId));
    return changed(server);
  });

  router.post("/channels/:id/move", async (req) => {
    const body = await req.body(MoveChannelRequest);
    const { server, channel } = channelOf(req, body.kind);
    ctx.layout.moveChannel(channel, body.direction);
    return changed(server);
  });

  router.patch("/channels/:id/category", async (req) => {
    const body = await req.body(SetChannelCategoryRequest);
    const { server, channel } = channelOf(req, body.kind);
    ctx.layout.setChannelCategory(channel, targetCategory(server, body.categoryId));
    return changed(server);
  });

  router.patch("/channels/:id/place", async (req) => {
    const body = await req.body(PlaceChannelRequest);
    const { server, channel } = channelOf(req, body.kind);
    ctx.layout.placeChannel(channel, targetCategory(server, body.categoryId), body.index);
    return changed(server);
  });

  router.patch("/channels/:id/name", async (req) => {
    const body = await req.body(RenameChannelRequest);
    const { server, channel } = channelOf(req, body.kind);
    ctx.layout.renameChannel(channel.id, body.name);
    return changed(server);
  });

  router.delete("/channels/:id", (req) => {
    const kind = parseWith(ChannelKind, req.url.searchParams.get("kind"));
    const { server, channel } = channelOf(req, kind);
    deleteChannel(ctx, channel);
    return changed(server);
  });

  router.post("/categories/:id/move", async (req) => {
    const { direction } = await req.body(MoveCategoryRequest);
    const { server, categoryId } = categoryOf(req);
    ctx.layout.moveCategory(server.id, categoryId, direction);
    return changed(server);
  });

  router.patch("/categories/:id/place", async (req) => {
    const { index } = await req.body(PlaceCategoryRequest);
    const { server, categoryId } = categoryOf(req);
    ctx.layout.placeCategory(server.id, categoryId, index);
    return changed(server);
  });

  router.patch("/categories/:id/name", async (req) => {
    const { name } = await req.body(RenameCategoryRequest);
    const { server, categoryId } = categoryOf(req);
    ctx.layout.renameCategory(categoryId, name);
    return changed(server);
  });

  router.delete("/categories/:id", (req) => {
    const { server, categoryId } = categoryOf(req);
    ctx.layout.deleteCategory(server.id, categoryId);
    return changed(server);
  });
}

/** Whoever is in a voice room that goes away is put out of it first. */
function deleteChannel(ctx: LayoutRoutesPorts, channel: ChannelRow): void {
  if (channel.kind === "voice") standUpInRoom(ctx, channel.id);
  ctx.layout.deleteChannel(channel);
}
