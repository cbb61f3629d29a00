import type { PresenceStatus } from "../schemas.ts";
import type { Connection, Hub } from "./hub.ts";

interface Visible {
  status: PresenceStatus;
  game: string | null;
}

/**
 * What others see of a user, derived from the user's open devices: "dnd" on any device wins, then "online"; a user
 * whose devices are all invisible, or who has none, is offline, and an offline user's game is not shown.
 */
export class Presence {
  private gameClock = 0;

  constructor(
    private readonly hub: Hub,
    /** Who may see the user's presence: others sharing a server or a conversation with them. */
    readonly audienceOf: (userId: string) => string[],
  ) {}

  visible(userId: string): Visible {
    const connections = this.hub.connectionsOf(userId);
    const status: PresenceStatus = connections.some((c) => c.status === "dnd")
      ? "dnd"
      : connections.some((c) => c.status === "online")
        ? "online"
        : "offline";
    if (status === "offline") return { status, game: null };
    const playing = connections.filter((c) => c.game !== null).sort((a, b) => b.gameSetAt - a.gameSetAt);
    return { status, game: playing[0]?.game ?? null };
  }

  /** Runs a change to the user's connections and tells the audience what it changed. */
  change(userId: string, apply: () => void): void {
    const before = this.visible(userId);
    apply();
    const after = this.visible(userId);
    const audience = this.audienceOf(userId);
    if (after.status !== before.status) {
      this.hub.sendToUsers(audience, {
        t: "presence:update",
        d: { userId, status: after.status },
      });
    }
    // Going offline already clears the game on the other side.
    if (after.status !== "offline" && after.game !== before.game) {
      this.hub.sendToUsers(audience, {
        t: "game:update",
        d: { userId, game: after.game },
      });
    }
  }

  /**
   * Tells a user who just came to share a server with others what they look like, and them what the user looks
   * like: nothing about their connections changed, so no other frame would.
   */
  introduce(userId: string, others: string[]): void {
    const tell = (audience: string[], aboutId: string) => {
      const seen = this.visible(aboutId);
      if (seen.status === "offline") return;
      this.hub.sendToUsers(audience, { t: "presence:update", d: { userId: aboutId, status: seen.status } });
      if (seen.game !== null)
        this.hub.sendToUsers(audience, { t: "game:update", d: { userId: aboutId, game: seen.game } });
    };
    tell(others, userId);
    for (const otherId of others) tell([userId], otherId);
  }

  /** Presence and games of everyone the user can see, for the ready payload. */
  snapshotFor(userId: string): {
    presence: Record<string, PresenceStatus>;
    games: Record<string, string>;
  } {
    const presence: Record<string, PresenceStatus> = {};
    const games: Record<string, string> = {};
    for (const otherId of new Set(this.audienceOf(userId))) {
      const seen = this.visible(otherId);
      if (seen.status === "offline") continue;
      presence[otherId] = seen.status;
      if (seen.game !== null) games[otherId] = seen.game;
    }
    return { presence, games };
  }

  setGame(connection: Connection, game: string | null): void {
    this.change(connection.userId, () => {
      connection.game = game;
      connection.gameSetAt = ++this.gameClock;
    });
  }
}
