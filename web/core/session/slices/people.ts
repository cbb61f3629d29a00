// The people around the user: who is online and playing what, who is blocked, friendships, who is in which voice
// room, and the user's own status and game as the others see them.
import type { ReadyPayload } from "../../gateway-messages.ts";
import { emptyFriendLists, type FriendLists, type MyStatus } from "../../records.ts";
import type { FriendRequest } from "../../requests.ts";
import { Slice, type SliceContext } from "../slice.ts";
import { without, type PeopleState } from "../state.ts";

export class PeopleSlice extends Slice<PeopleState> {
  #lastGame: string | null = null;

  constructor(context: SliceContext, initial: PeopleState) {
    super(context, initial);
    const gw = this.deps.gateway;
    gw.on("presence", ({ userId, status }) =>
      this.set((s) =>
        status === "offline"
          ? { presence: without(s.presence, userId), games: without(s.games, userId) }
          : { presence: { ...s.presence, [userId]: status } },
      ),
    );
    gw.on("game", ({ userId, game }) => {
      if ((this.getState().games[userId] ?? null) === game) return;
      this.set((s) => ({ games: game === null ? without(s.games, userId) : { ...s.games, [userId]: game } }));
    });
    gw.on("friendsUpdate", (friends) => {
      if (friends.incoming.length > this.getState().friends.incoming.length) this.deps.playSound("dm");
      this.set({ friends });
    });
  }

  readonly actions = {
    setMyStatus: (status: MyStatus): void => {
      this.deps.prefs.setStatus(status);
      this.set({ myStatus: status });
      this.deps.gateway.send({ t: "presence:set", d: { status } });
    },

    /** The detected game (or none); sent now and again after every ready. */
    setGame: (name: string | null): void => {
      this.#lastGame = name;
      this.deps.gateway.send({ t: "game:set", d: { name } });
      const userId = this.view().user?.id;
      if (userId)
        this.set((s) => ({
          games: name === null ? without(s.games, userId) : { ...s.games, [userId]: name },
        }));
    },

    toggleBlock: async (userId: string): Promise<void> => {
      const blocked = !this.getState().blocks.has(userId);
      await this.deps.api.setBlocked(userId, blocked);
      this.set((s) => {
        const blocks = new Set(s.blocks);
        if (blocked) blocks.add(userId);
        else blocks.delete(userId);
        return { blocks };
      });
    },

    sendFriendRequest: async (target: FriendRequest) =>
      this.setFriends(await this.deps.api.requestFriend(target)),
    acceptFriend: async (linkId: string) => this.setFriends(await this.deps.api.acceptFriend(linkId)),
    removeFriend: async (linkId: string) => this.setFriends(await this.deps.api.removeFriend(linkId)),
  };

  setFriends(friends: FriendLists): void {
    this.set({ friends });
  }

  /** The service's picture of everyone; then the user's own status and game go out again. */
  ready(payload: ReadyPayload): void {
    this.set({
      friends: payload.friends,
      presence: payload.presence,
      games: payload.games,
      blocks: new Set(payload.blocks),
    });
    const gw = this.deps.gateway;
    const { myStatus } = this.getState();
    if (myStatus !== "online") gw.send({ t: "presence:set", d: { status: myStatus } });
    if (this.#lastGame !== null) gw.send({ t: "game:set", d: { name: this.#lastGame } });
  }

  /** The user's own status and the detected game stay: they belong to this device, not to the account. */
  reset(): void {
    this.set({
      presence: {},
      games: {},
      blocks: new Set(),
      friends: emptyFriendLists(),
    });
  }
}
