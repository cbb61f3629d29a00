// What the service asks of the media server itself: putting someone out of a media room, so a moderator's action does
// not rest on the client obeying its frame. LiveKit's room service API, Twirp (JSON over HTTP POST).
import type { MediaRemoval, MediaRemovals } from "../store/media-removals.ts";
import { screenIdentity, signAdminToken, type RoomTokenSettings } from "./room-tokens.ts";

export interface MediaRooms {
  /**
   * Removes the user, and their screen share's participant, from each media room; the tokens they hold for it stop
   * joining. A failure is logged, never thrown: the service's own state has already changed. What the media server
   * did not take is kept and sent again until it does.
   */
  removeUser(roomIds: readonly string[], userId: string): Promise<void>;
  /**
   * The second from which the media server takes this identity's tokens for the room again, while that second is
   * still to come: a token signed earlier would be refused as one of the revoked.
   */
  revokedUntilS(roomId: string, identity: string, now?: number): number | undefined;
  /**
   * Sends again, now, what is still waiting (at start, and whenever the media server is heard from). One round at a
   * time: calls during a round get one more after it.
   */
  retryPending(): Promise<void>;
  close(): void;
}

/** How soon a removal the media server did not take is sent again: doubling from the first wait up to the last. */
export interface RetryTimes {
  firstMs: number;
  maxMs: number;
}

const kRemoveParticipant = "/twirp/livekit.RoomService/RemoveParticipant";
const kRequestTimeoutMs = 5000;
export const kRetryTimes: RetryTimes = { firstMs: 1000, maxMs: 15_000 };
// No token the removal revokes outlives this; one the media server never took by then no longer matters.
const kGiveUpMs = 24 * 60 * 60 * 1000;

/** The API's address: the rooms' signalling address with the HTTP scheme. */
const apiBase = (livekitUrl: string) => livekitUrl.replace(/^ws(s?):\/\//i, "http$1://").replace(/\/+$/, "");

export function mediaRooms(
  settings: RoomTokenSettings,
  store: MediaRemovals,
  log: (line: string) => void,
  retry: RetryTimes = kRetryTimes,
): MediaRooms {
  // Only the seconds still to come: a later token is valid from its own second anyway.
  const revokedUntil = new Map<string, number>();
  const key = (roomId: string, identity: string) => JSON.stringify([roomId, identity]);
  const forget = (nowS: number) => {
    for (const [k, atS] of revokedUntil) if (atS <= nowS) revokedUntil.delete(k);
  };
  // Removals that failed at least once in this run, so each failure is told once and its delivery once.
  const failedBefore = new Set<string>();
  let timer: NodeJS.Timeout | undefined;
  let waitMs = retry.firstMs;
  let closed = false;

  /** Whether the media server took it (a 404 too: nobody to end, and the tokens are revoked all the same). */
  const send = async (removal: MediaRemoval): Promise<boolean> => {
    const { roomId, identity, revokeBeforeS } = removal;
    const k = key(roomId, identity);
    let failure: string;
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
      if (res.ok || res.status === 404) {
        if (closed) return true;
        store.delivered(removal);
        if (failedBefore.delete(k)) log(`media server took the removal of ${identity} from ${roomId}`);
        return true;
      }
      failure = `media server refused to remove ${identity} from ${roomId}: ${res.status} ${await res.text()}`;
    } catch (error) {
      failure = `media server unreachable to remove ${identity} from ${roomId}: ${(error as Error).message}`;
    }
    if (!failedBefore.has(k)) log(`${failure}; it is sent again until the media server takes it`);
    failedBefore.add(k);
    return false;
  };

  const schedule = () => {
    if (closed || timer !== undefined) return;
    timer = setTimeout(() => {
      timer = undefined;
      void sendPendingOnce();
    }, waitMs);
    timer.unref();
    waitMs = Math.min(waitMs * 2, retry.maxMs);
  };

  const sendPending = async (): Promise<void> => {
    if (closed) return;
    const now = Date.now();
    const results = await Promise.all(
      store.pending().map((removal) => {
        if (now - removal.createdAt <= kGiveUpMs) return send(removal);
        log(`gave up removing ${removal.identity} from ${removal.roomId}: the media server never took it`);
        store.delivered(removal);
        return true;
      }),
    );
    if (results.every(Boolean)) waitMs = retry.firstMs;
    else schedule();
  };

  // Webhooks come one after another while the media server is busy: those during a round share one more round after
  // it (the running one may have started before the media server was back) rather than each send everything.
  let round: Promise<void> | undefined;
  let again = false;
  const sendPendingOnce = (): Promise<void> => {
    if (round) {
      again = true;
      return round;
    }
    round = (async () => {
      do {
        again = false;
        await sendPending();
      } while (again && !closed);
    })().finally(() => {
      round = undefined;
    });
    return round;
  };

  return {
    async removeUser(roomIds, userId) {
      // Every token made up to this second, the one that may have come a moment ago included.
      const nowS = Math.floor(Date.now() / 1000);
      const revokeBeforeS = nowS + 1;
      forget(nowS);
      const removals = roomIds.flatMap((roomId) =>
        [userId, screenIdentity(userId)].map((identity) => ({ roomId, identity, revokeBeforeS })),
      );
      for (const r of removals) revokedUntil.set(key(r.roomId, r.identity), revokeBeforeS);
      // Kept before it is sent: a service that stops now sends it at its next start.
      store.add(removals);
      const createdAt = Date.now();
      const results = await Promise.all(removals.map((r) => send({ ...r, createdAt })));
      if (!results.every(Boolean)) schedule();
    },

    revokedUntilS(roomId, identity, now = Date.now()) {
      const atS = revokedUntil.get(key(roomId, identity));
      return atS !== undefined && atS > Math.floor(now / 1000) ? atS : undefined;
    },

    retryPending: sendPendingOnce,

    close() {
      closed = true;
      clearTimeout(timer);
      timer = undefined;
    },
  };
}
