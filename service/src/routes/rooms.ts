import { authenticate } from "../auth/authenticate.ts";
import type { Context } from "../context.ts";
import { notFound } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import { screenIdentity, signRoomToken } from "../voice/room-tokens.ts";
import { roomFor } from "../voice/rooms.ts";

/** Tokens for the media server, for a room the caller may be in: their own identity, and their screen's. */
export function addRoomRoutes(router: Router, ctx: Context): void {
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
