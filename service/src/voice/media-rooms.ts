// What the service asks of the media server itself: putting someone out of a media room, so a moderator's action does
// not rest on the client obeying its frame. LiveKit's room service API, Twirp (JSON over HTTP POST).
import { screenIdentity, signAdminToken, type RoomTokenSettings } from "./room-tokens.ts";

export interface MediaRooms {
  /**
   * Removes the user, and their screen share's participant, from each media room; the tokens they hold for it stop
   * joining. A failure is logged, never thrown: the service's own state has already changed.
   */
  removeUser(roomIds: readonly string[], userId: string): Promise<void>;
  /**
   * The second from which the media server takes this identity's tokens for the room again, while that second is
   * still to come: a token signed earlier would be refused as one of the revoked.
   */
  revokedUntilS(roomId: string, identity: string, now?: number): number | undefined;
}

const kRemoveParticipant = "/twirp/livekit.RoomService/RemoveParticipant";
const kRequestTimeoutMs = 5000;

/** The API's address: the rooms' signalling address with the HTTP scheme. */
const apiBase = (livekitUrl: string) => livekitUrl.replace(/^ws(s?):\/\//i, "http$1://").replace(/\/+$/, "");

export function mediaRooms(settings: RoomTokenSettings, log: (line: string) => void): MediaRooms {
  // Only the seconds still to come: a later token is valid from its own second anyway.
  const revokedUntil = new Map<string, number>();
  const key = (roomId: string, identity: string) => JSON.stringify([roomId, identity]);
  const forget = (nowS: number) => {
    for (const [k, atS] of revokedUntil) if (atS <= nowS) revokedUntil.delete(k);
  };
  const remove = async (roomId: string, identity: string, revokeBeforeS: number): Promise<void> => {
    try {
      const res = await fetch(apiBase(settings.livekitUrl) + kRemoveParticipant, {
        method: "POST",
        headers: {
          "content-type": "application/json",
          authorization: `Bearer ${signAdminToken(settings, roomId)}`,
        },
        body: JSON.stringify({ room: roomId, identity, revokeTokenTs: String(revokeBeforeS) }),
        signal: AbortSignal.timeout(kRequestTimeoutMs),
      });
      // Not in that room: nothing to end, and the tokens are revoked all the same.
      if (res.ok || res.status === 404) return;
      log(`media server refused to remove ${identity} from ${roomId}: ${res.status} ${await res.text()}`);
    } catch (error) {
      log(`media server unreachable to remove ${identity} from ${roomId}: ${(error as Error).message}`);
    }
  };
  return {
    async removeUser(roomIds, userId) {
      // Every token made up to this second, the one that may have come a moment ago included.
      const nowS = Math.floor(Date.now() / 1000);
      const revokeBeforeS = nowS + 1;
      forget(nowS);
      for (const roomId of roomIds)
        for (const identity of [userId, screenIdentity(userId)])
          revokedUntil.set(key(roomId, identity), revokeBeforeS);
      await Promise.all(
        roomIds.flatMap((roomId) => [
          remove(roomId, userId, revokeBeforeS),
          remove(roomId, screenIdentity(userId), revokeBeforeS),
        ]),
      );
    },

    revokedUntilS(roomId, identity, now = Date.now()) {
      const atS = revokedUntil.get(key(roomId, identity));
      return atS !== undefined && atS > Math.floor(now / 1000) ? atS : undefined;
    },
  };
}
