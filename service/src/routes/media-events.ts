import { HttpError } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import type { Users } from "../store/users.ts";
import { isSignedWebhook, type RoomTokenSettings } from "../voice/room-tokens.ts";
import { mediaPresence, type VoicePorts } from "../voice/voice.ts";

export interface MediaEventRoutesPorts extends VoicePorts {
  roomTokens: RoomTokenSettings;
  users: Users;
}

interface MediaEvent {
  event?: unknown;
  room?: { name?: unknown };
  participant?: { identity?: unknown };
}

const kPresence: Record<string, boolean> = { participant_joined: true, participant_left: false };

/**
 * The media server's webhooks: who joins and leaves its rooms. Only bodies signed with the media server's key are
 * taken; other events and the identities of screen shares are acknowledged and let be.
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
    const present = typeof event.event === "string" ? kPresence[event.event] : undefined;
    const roomId = event.room?.name;
    const userId = event.participant?.identity;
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
