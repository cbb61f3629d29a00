import { HttpError } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import type { Users } from "../store/users.ts";
import type { MediaRooms } from "../voice/media-rooms.ts";
import { isSignedWebhook, screenIdentity, type RoomTokenSettings } from "../voice/room-tokens.ts";
import { roomExists, roomFor } from "../voice/rooms.ts";
import { mediaPresence, type VoicePorts } from "../voice/voice.ts";

export interface MediaEventRoutesPorts extends VoicePorts {
  roomTokens: RoomTokenSettings;
  users: Users;
  /** The media server's own API, to put out of its rooms whoever may not be there. */
  media: MediaRooms;
  log: (line: string) => void;
}

interface MediaEvent {
  event?: unknown;
  room?: { name?: unknown };
  participant?: { identity?: unknown };
}

const kPresence: Record<string, boolean> = { participant_joined: true, participant_left: false };

/** The user a media identity belongs to: their own, or their screen share's. */
function ownerOf(identity: string): string {
  const suffix = screenIdentity("");
  return identity.endsWith(suffix) ? identity.slice(0, -suffix.length) : identity;
}

/**
 * Someone came into a room of the service's who may not be there: a token from before a ban or kick that the media
 * server never heard of, since it was away then. They are put out at once rather than at the next retry.
 */
function putOutUnlessAllowed(ctx: MediaEventRoutesPorts, identity: string, roomId: string): void {
  const userId = ownerOf(identity);
  if (!ctx.users.byId(userId) || !roomExists(ctx, roomId) || roomFor(ctx, roomId, userId)) return;
  ctx.log(`${identity} joined media room ${roomId}, where they may not be; putting them out`);
  void ctx.media.removeUser([roomId], userId);
}

/**
 * The media server's webhooks: who joins and leaves its rooms. Only bodies signed with the media server's key are
 * taken; other events and the identities of screen shares are acknowledged and let be, but for putting out who may
 * not be in the room. Any of them says the media server is there: what it has still to be told is sent now.
 */
export function addMediaEventRoutes(router: Router, ctx: MediaEventRoutesPorts): void {
  router.post("/media/webhook", async (req) => {
    const body = await req.text();
    if (!isSignedWebhook(ctx.roomTokens, body, req.header("authorization")))
      throw new HttpError(401, "unauthorized", "Assinatura do servidor de mídia inválida.");
    let event: MediaEvent;
    try {
      event = JSON.parse(body) as MediaEvent;
    } catch {
      throw new HttpError(400, "invalid_json", "O corpo da requisição não é JSON válido.");
    }
    void ctx.media.retryPending();
    const present = typeof event.event === "string" ? kPresence[event.event] : undefined;
    const roomId = event.room?.name;
    const userId = event.participant?.identity;
    if (present === true && typeof roomId === "string" && typeof userId === "string")
      putOutUnlessAllowed(ctx, userId, roomId);
    if (
      present !== undefined &&
      typeof roomId === "string" &&
      typeof userId === "string" &&
      ctx.users.byId(userId)
    )
      mediaPresence(ctx, userId, roomId, present);
    return { status: 204 };
  });
}
