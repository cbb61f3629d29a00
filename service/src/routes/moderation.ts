import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { announceServer, memberServer, requirePermission } from "../community/access.ts";
import { removeFromServer } from "../community/membership.ts";
import type { Hub } from "../gateway/hub.ts";
import { forbidden, HttpError, notFound } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import {
  BOT_USER_ID,
  canActOn,
  ModerateRequest,
  Permission,
  type ModerationAction,
  type Server,
} from "../schemas.ts";
import type { Bans } from "../store/bans.ts";
import type { Servers } from "../store/servers.ts";
import type { MediaRooms } from "../voice/media-rooms.ts";
import type { VoiceStates } from "../voice/voice-states.ts";
import { standUp, type VoicePorts } from "../voice/voice.ts";

export interface ModerationRoutesPorts extends AuthenticatePorts, VoicePorts {
  servers: Servers;
  bans: Bans;
  voice: VoiceStates;
  /** The media server's own API, to put people out of its rooms. */
  media: MediaRooms;
  hub: Hub;
}

export function addModerationRoutes(router: Router, ctx: ModerationRoutesPorts): void {
  router.post("/servers/:id/moderation", async (req) => {
    const { account } = authenticate(ctx, req);
    const server = memberServer(ctx, req.params.id, account.id);
    const body = await req.body(ModerateRequest);
    const outOf = moderate(ctx, server, account.id, body.targetId, body.action, body.roomId);
    // The media server puts them out too: a client that ignores its frame keeps no call.
    if (outOf.length > 0) await ctx.media.removeUser(outOf, body.targetId);
    return { status: 204 };
  });

  router.get("/servers/:id/bans", (req) => {
    const { account } = authenticate(ctx, req);
    const server = memberServer(ctx, req.params.id, account.id);
    requirePermission(server, account.id, Permission.KICK_BAN);
    return { json: ctx.bans.listOf(server.id) };
  });

  router.delete("/servers/:id/bans/:userId", (req) => {
    const { account } = authenticate(ctx, req);
    const server = memberServer(ctx, req.params.id, account.id);
    requirePermission(server, account.id, Permission.KICK_BAN);
    if (!ctx.bans.remove(server.id, req.params.userId!)) throw notFound("Essa pessoa não está banida.");
    return { status: 204 };
  });
}

/**
 * Voice moderation needs the moderation permission; a move compares no ranks, muting and disconnecting need the
 * actor to outrank the target. Kicks and bans need the kick-and-ban permission and outranking. Nobody acts on
 * themselves or on the built-in bot. The answer is the voice rooms whose media the target must leave.
 */
function moderate(
  ctx: ModerationRoutesPorts,
  server: Server,
  actorId: string,
  targetId: string,
  action: ModerationAction,
  roomId: string | undefined,
): string[] {
  if (action === "promote" || action === "demote")
    throw new HttpError(400, "unsupported_action", "Essa ação não existe aqui.");
  if (targetId === actorId || targetId === BOT_USER_ID) throw forbidden();
  const target = server.members.find((m) => m.id === targetId);
  if (!target) throw notFound("Membro não encontrado.");
  const voice = action === "move" || action === "disconnect" || action === "mute" || action === "unmute";
  requirePermission(server, actorId, voice ? Permission.MODERATE : Permission.KICK_BAN);
  if (action !== "move" && !canActOn(server, actorId, targetId)) throw forbidden();

  // Every room of the server: a media room can hold someone whom the service seats nowhere.
  const rooms = server.voiceRooms.map((r) => r.id);
  const seat = ctx.voice.seatOf(targetId);
  const inServerRoom = seat?.room.kind === "server" && seat.room.serverId === server.id;
  const byName = server.members.find((m) => m.id === actorId)?.name ?? "";
  const tell = (
    frameAction: "move" | "disconnect" | "mute" | "unmute" | "kick",
    extra: { roomId?: string } = {},
  ) =>
    ctx.hub.sendToUser(targetId, {
      t: "moderation",
      d: { serverId: server.id, action: frameAction, byName, ...extra },
    });

  switch (action) {
    case "move": {
      if (!inServerRoom) throw notInRoom();
      if (roomId === undefined || !server.voiceRooms.some((r) => r.id === roomId))
        throw notFound("Sala não encontrada.");
      // The target's own client joins the room; its seat moves when it does.
      tell("move", { roomId });
      return rooms.filter((id) => id !== roomId);
    }
    case "disconnect":
      if (!inServerRoom) throw notInRoom();
      standUp(ctx, targetId);
      tell("disconnect");
      return rooms;
    case "mute":
    case "unmute":
      ctx.servers.setVoiceMuted(server.id, targetId, action === "mute");
      tell(action);
      announceServer(ctx, server.id);
      return [];
    case "kick":
    case "ban":
      if (action === "ban") ctx.bans.add(server.id, targetId);
      // The client knows no "ban" frame; to the person put out, a ban arrives as what it does to them: a kick.
      tell("kick");
      removeFromServer(ctx, server.id, targetId);
      return rooms;
  }
}

function notInRoom(): HttpError {
  return new HttpError(400, "not_in_room", "Essa pessoa não está numa sala deste servidor.");
}
