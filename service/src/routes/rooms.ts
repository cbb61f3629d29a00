import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { notFound } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import type { MediaRooms } from "../voice/media-rooms.ts";
import { screenIdentity, signRoomToken, type RoomTokenSettings } from "../voice/room-tokens.ts";
import { roomFor, type VoiceRoomsPorts } from "../voice/rooms.ts";

export interface RoomRoutesPorts extends AuthenticatePorts, VoiceRoomsPorts {
  roomTokens: RoomTokenSettings;
  /** The media server's own API, to put people out of its rooms. */
  media: MediaRooms;
}

/** Tokens for the media server, for a room the caller may be in: their own identity, and their screen's. */
export function addRoomRoutes(router: Router, ctx: RoomRoutesPorts): void {
  for (const [suffix, screen] of [
    ["token", false],
    ["screen-token", true],
  ] as const) {
    router.post(`/rooms/:id/${suffix}`, (req) => {
      const { account } = authenticate(ctx, req);
      const room = roomFor(ctx, req.params.id!, account.id);
      if (!room) throw notFound("Sala não encontrada.");
      const identity = screen ? screenIdentity(account.id) : account.id;
      // Put out of the room a moment ago (a moderator's move or disconnect): a token of this very second would be
      // refused with the revoked ones, so it becomes valid when the media server takes it.
      const notBeforeS = ctx.media.revokedUntilS(room.roomId, identity);
      return {
        json: signRoomToken(ctx.roomTokens, {
          roomId: room.roomId,
          identity,
          name: account.name,
          screen,
          notBeforeS,
        }),
      };
    });
  }
}
