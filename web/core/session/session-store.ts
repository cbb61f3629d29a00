// The session: the signed-in user's world, kept current from the gateway, and every action that changes it.
// This is the composition root of its slices. Each slice owns one domain: its state, its reset at sign-out, its
// reaction to `ready` and its own gateway frames, and reads other domains only through the view handed in here.
// What spans slices lives here: restoring and signing in (with a pending invite), signing out, the `ready`
// fan-out, opening a server, a conversation or a notification, and the reactions of one slice to another.
import type { FamilyListener } from "../gateway-client.ts";
import type { OutgoingFrame, ReadyPayload, ServerPayload } from "../gateway-messages.ts";
import { ignoreFailure } from "../failures.ts";
import type { ChannelKind, Server } from "../records.ts";
import { isApiError } from "./auth-errors.ts";
import type { SessionDeps } from "./ports.ts";
import type { Slice, SliceContext } from "./slice.ts";
import { AccountSlice } from "./slices/account.ts";
import { CallsSlice } from "./slices/calls.ts";
import { ConversationsSlice } from "./slices/conversations.ts";
import { MessagesSlice } from "./slices/messages.ts";
import { NavigationSlice } from "./slices/navigation.ts";
import { PeopleSlice } from "./slices/people.ts";
import { QuestsSlice } from "./slices/quests.ts";
import { ReadsSlice } from "./slices/reads.ts";
import { ServersSlice } from "./slices/servers.ts";
import {
  initialSlices,
  viewedChannelIdOf,
  type SessionState,
  type SliceName,
  type SliceStates,
} from "./state.ts";

/** A slice as views see it: read and subscribe, nothing else. */
export interface SliceReader<S> {
  getState(): S;
  subscribe(listener: () => void): () => void;
}

type SliceActions = AccountSlice["actions"] &
  ServersSlice["actions"] &
  MessagesSlice["actions"] &
  ReadsSlice["actions"] &
  PeopleSlice["actions"] &
  ConversationsSlice["actions"] &
  QuestsSlice["actions"] &
  NavigationSlice["actions"] &
  CallsSlice["actions"];

class SessionRoot {
  readonly #deps: SessionDeps;
  readonly #account: AccountSlice;
  readonly #servers: ServersSlice;
  readonly #messages: MessagesSlice;
  readonly #reads: ReadsSlice;
  readonly #people: PeopleSlice;
  readonly #conversations: ConversationsSlice;
  readonly #quests: QuestsSlice;
  readonly #navigation: NavigationSlice;
  readonly #calls: CallsSlice;
  readonly #slices: { [K in SliceName]: Slice<SliceStates[K]> };
  #merged: SessionState | null = null;
  #mergedFrom: readonly object[] = [];
  #actions: SessionActions | null = null;
  #started = false;
  #lastUserId: string | undefined = undefined;
  #lastViewedKey: string | null = null;
  /** The game last told to the service; none at start, so a first detection of none sends nothing. */
  #lastGame: string | null = null;

  constructor(deps: SessionDeps) {
    this.#deps = deps;
    const initial = initialSlices(deps.prefs.status(), deps.prefs.closedDms());
    const context: SliceContext = { deps, view: () => this.getState() };
    this.#slices = {
      account: (this.#account = new AccountSlice(context, initial.account)),
      servers: (this.#servers = new ServersSlice(context, initial.servers)),
      messages: (this.#messages = new MessagesSlice(context, initial.messages)),
      reads: (this.#reads = new ReadsSlice(context, initial.reads)),
      people: (this.#people = new PeopleSlice(context, initial.people)),
      conversations: (this.#conversations = new ConversationsSlice(context, initial.conversations)),
      quests: (this.#quests = new QuestsSlice(context, initial.quests)),
      navigation: (this.#navigation = new NavigationSlice(context, initial.navigation)),
      calls: (this.#calls = new CallsSlice(context)),
    };
    // The slices' actions are the store's own, beside the flows below.
    Object.assign(
      this,
      this.#account.actions,
      this.#servers.actions,
      this.#messages.actions,
      this.#reads.actions,
      this.#people.actions,
      this.#conversations.actions,
      this.#quests.actions,
      this.#navigation.actions,
      this.#calls.actions,
    );
    this.#account.subscribe(() => this.userMaybeChanged());
    this.#navigation.subscribe(() => this.viewedMaybeChanged());
    const gw = deps.gateway;
    gw.on("ready", (payload) => this.onReady(payload));
    gw.on("serverDeleted", ({ serverId }) => this.dropServer(serverId));
    gw.on("moderation", (payload) => this.onModeration(payload));
    gw.on("voiceTakeover", () => this.#calls.takenOver());
    // The native half shows the call: tray, boost and protection follow every change that may move them.
    this.subscribe(() => this.#calls.syncNative());
  }

  // --- store plumbing ---

  /** Every slice's record side by side; the same object as long as no slice changed. */
  getState = (): SessionState => {
    const parts = Object.values(this.#slices).map((slice) => slice.getState());
    if (this.#merged && parts.every((part, i) => part === this.#mergedFrom[i])) return this.#merged;
    this.#mergedFrom = parts;
    this.#merged = Object.assign({}, ...parts) as SessionState;
    return this.#merged;
  };

  /** Hears a change of any slice. */
  subscribe = (listener: () => void): (() => void) => {
    const stops = Object.values(this.#slices).map((slice) => slice.subscribe(listener));
    return () => stops.forEach((stop) => stop());
  };

  /** One slice, to read and subscribe to on its own. */
  slice<K extends SliceName>(name: K): SliceReader<SliceStates[K]> {
    return this.#slices[name];
  }

  /** The actions alone, one object for the store's whole life. */
  get actions(): SessionActions {
    this.#actions ??= Object.fromEntries(
      Object.entries(this).filter(([name]) => name !== "getState" && name !== "subscribe"),
    ) as unknown as SessionActions;
    return this.#actions;
  }

  // --- one slice's change seen by another ---

  private userMaybeChanged(): void {
    const user = this.#account.getState().user;
    if (user?.id === this.#lastUserId) return;
    this.#lastUserId = user?.id;
    this.#deps.setLogUser(user?.id ?? null);
    this.#reads.loadMuted(user?.id ?? null);
  }

  private viewedKey(): string | null {
    const s = this.#navigation.getState();
    const channelId = s.homeOpen ? null : viewedChannelIdOf(s);
    return channelId && `${s.activeServerId}/${channelId}`;
  }

  /** The viewed channel counts as read the moment it changes while the page has the focus. */
  private viewedMaybeChanged(): void {
    const key = this.viewedKey();
    if (key === this.#lastViewedKey) return;
    this.#lastViewedKey = key;
    const s = this.#navigation.getState();
    this.#calls.viewMoved(s.homeOpen ? null : viewedChannelIdOf(s));
    if (key && this.#deps.hasFocus()) this.markViewedRead();
  }

  private markViewedRead(): void {
    const s = this.#navigation.getState();
    const channelId = s.homeOpen ? null : viewedChannelIdOf(s);
    if (channelId) this.#reads.markChannelRead(channelId);
  }

  /** The page got the input focus back: whatever is on screen counts as read. */
  windowFocused = (): void => {
    const { homeOpen, activeDmId } = this.#navigation.getState();
    if (homeOpen) {
      if (activeDmId) this.#conversations.markRead(activeDmId);
    } else this.markViewedRead();
  };

  // --- start-up and account ---

  /** Once, when the front end mounts: restore the sign-in from the stored token. */
  start = async (): Promise<void> => {
    if (this.#started) return;
    this.#started = true;
    this.#calls.attach();
    void this.#calls.registerKeybinds();
    this.startGameDetection();
    await this.#deps
      .loadSecrets()
      .catch(ignoreFailure("without protected storage no token is found, and the sign-in shows"));
    const token = this.#deps.token.get();
    if (!token) return this.#account.restored();
    this.#deps.restoring();
    try {
      await this.refreshAccess();
    } catch (error) {
      if (isApiError(error) && error.status === 401) {
        const stale = this.#deps.accounts.current();
        this.#deps.token.clear();
        if (stale) this.#deps.accounts.forget(stale.userId);
      }
    } finally {
      this.#account.restored();
    }
  };

  refreshAccess = async (): Promise<void> => {
    // Asked together: neither answer depends on the other.
    const access = this.#deps.api.getAccess();
    const bootstrap = this.#deps.api.getBootstrap();
    bootstrap.catch(ignoreFailure("when the access request fails too, its failure is the one thrown"));
    this.#account.setAccess(await access);
    const boot = await bootstrap;
    this.#deps.accounts.remember(boot.user, this.#deps.token.get());
    this.#account.signedIn(boot.user);
    this.#servers.setList(boot.servers);
    this.#conversations.setDms(boot.dms);
    this.#people.setFriends(boot.friends);
    this.#navigation.signedIn(boot.servers);
    this.#deps.gateway.start();
    void this.joinPendingInvite();
  };

  private async joinPendingInvite(): Promise<void> {
    const code = this.#deps.takePendingInvite();
    if (!code) return;
    try {
      const server = await this.joinServer(code);
      const room = server.voiceRooms[0];
      if (room) this.#navigation.viewIn(server.id, room.id);
    } catch {
      // An invite that no longer works leaves the user where they are.
    }
  }

  login = async (email: string, password: string): Promise<void> => {
    await this.#deps.api.signIn(email, password);
    await this.refreshAccess();
  };

  register = async (name: string, email: string, password: string): Promise<void> => {
    if (await this.#deps.api.signUp(name, email, password)) await this.refreshAccess();
  };

  loginAsGuest = async (name: string, code: string): Promise<void> => {
    await this.#deps.api.signInGuest(name, code);
    await this.refreshAccess();
  };

  /** Signs out on this device: no token of the account stays behind, saved entry included. */
  logout = async (): Promise<void> => {
    const userId = this.#account.getState().user?.id;
    await this.#calls.actions.leaveRoom().catch(ignoreFailure("the room ends with the connection anyway"));
    this.#deps.gateway.stop();
    await this.#deps.api.signOut().catch(ignoreFailure("the token is forgotten on this device all the same"));
    this.#deps.token.clear();
    if (userId) this.#deps.accounts.forget(userId);
    // Nothing of the account that left may show to the next one: counters, quests and blocks go too.
    for (const slice of [
      this.#account,
      this.#servers,
      this.#messages,
      this.#reads,
      this.#people,
      this.#conversations,
      this.#quests,
      this.#navigation,
      this.#calls,
    ])
      slice.reset();
  };

  // --- servers: the list and where the user is ---

  createServer = async (name: string): Promise<Server> => {
    const server = await this.#deps.api.createServer(name);
    this.#servers.add(server);
    this.#navigation.viewFirstTextChannel(server, false);
    this.#navigation.showServer(server.id);
    return server;
  };

  joinServer = async (inviteCode: string): Promise<Server> => {
    const server = this.#servers.put(await this.#deps.api.joinServer(inviteCode));
    this.#navigation.viewFirstTextChannel(server, true);
    this.#navigation.showServer(server.id);
    return server;
  };

  deleteChannel = async (kind: ChannelKind, channelId: string): Promise<Server> => {
    const server = this.#servers.put(await this.#deps.api.deleteChannel(channelId, kind));
    this.#reads.forgetChannel(channelId);
    this.#navigation.forgetChannel(server, channelId);
    return server;
  };

  leaveServer = async (serverId: string): Promise<void> => {
    await this.#deps.api.leaveServer(serverId);
    this.dropServer(serverId);
  };

  deleteServer = async (serverId: string): Promise<void> => {
    await this.#deps.api.deleteServer(serverId);
    this.dropServer(serverId);
  };

  /** Also used by the calls side when the user is kicked. */
  dropServer = (serverId: string): void => {
    if (this.#calls.roomServerId() === serverId)
      void this.#calls.actions.leaveRoom().catch(ignoreFailure("the server is gone, and its room with it"));
    this.#servers.drop(serverId);
    this.#navigation.forgetServer(serverId);
  };

  // --- conversations ---

  selectDm = (dmId: string): void => {
    this.#conversations.reopen(dmId);
    this.#navigation.showDm(dmId);
    this.#conversations.markRead(dmId);
  };

  closeDm = (dmId: string): void => {
    this.#conversations.close(dmId);
    if (this.#navigation.getState().activeDmId === dmId)
      this.#navigation.setActiveDm(this.#conversations.nextOpen(dmId));
  };

  openDmWith = async (userId: string): Promise<void> =>
    this.selectDm((await this.#conversations.dmWith(userId)).id);

  sendDirectMessage = async (userId: string, text: string): Promise<boolean> =>
    this.#messages.actions.sendMessage((await this.#conversations.dmWith(userId)).id, text);

  // --- notifications ---

  /** A click on a notification opens what it was about. */
  openNotification = (channelId: string, kind: "dm" | "channel"): void => {
    if (kind === "dm") return this.selectDm(channelId);
    const server = this.#servers
      .getState()
      .serverList.find((s) => s.textChannels.some((c) => c.id === channelId));
    if (server) this.#navigation.showChannel(server.id, channelId);
  };

  // --- voice rooms ---

  /**
   * Shows the room, then joins it: a server's room becomes that server's viewed channel. A conversation's call
   * shows in its conversation and leaves every server's viewed channel as it was: none of them holds it, and the
   * server would show nothing when the user went back to it.
   */
  joinRoom = async (roomId: string): Promise<void> => {
    const server = this.#servers.getState().serverList.find((x) => x.voiceRooms.some((r) => r.id === roomId));
    if (server) this.#navigation.showChannel(server.id, roomId);
    await this.#calls.join(roomId);
  };

  private onModeration({ serverId, action, roomId }: ServerPayload<"moderation">): void {
    switch (action) {
      case "move":
        if (roomId)
          void this.joinRoom(roomId).catch(
            ignoreFailure("the room's view shows the failure the session keeps"),
          );
        return;
      case "disconnect":
        void this.#calls.actions.leaveRoom();
        return;
      case "mute":
      case "unmute":
        this.#calls.forcedMute(action === "mute");
        return;
      case "kick":
        this.dropServer(serverId);
    }
  }

  // --- the game the user plays, told to the others ---

  private startGameDetection(): void {
    const games = this.#deps.games;
    if (!games) return;
    const detect = async () => {
      const name = await games.detect().catch(() => null);
      if (name === this.#lastGame) return;
      this.#lastGame = name;
      this.#people.actions.setGame(name);
    };
    void detect();
    setInterval(() => void detect(), GAME_DETECTION_MS);
    games.onRequest(() => void detect());
  }

  // --- game traffic ---

  dravonSend = (frame: OutgoingFrame): boolean => this.#deps.gateway.send(frame);
  dravonSubscribe = (listener: FamilyListener<"dravon">) => this.#deps.gateway.on("dravon", listener);
  partySubscribe = (listener: FamilyListener<"party">) => this.#deps.gateway.on("party", listener);
  wsRttMs = (): number => this.#deps.gateway.wsRttMs;

  // --- ready ---

  /**
   * Each slice takes its part of the service's picture. Navigation goes after the lists it points into; people go
   * last, as they send the user's own status and game again.
   */
  private onReady(payload: ReadyPayload): void {
    this.#messages.ready();
    this.#servers.ready(payload);
    this.#reads.ready(payload);
    this.#conversations.ready(payload);
    this.#account.ready(payload);
    this.#navigation.ready(payload);
    this.#quests.ready(payload);
    this.#people.ready(payload);
    this.#calls.ready(payload);
    // The channel on screen is read, whatever the service counted while we were away.
    if (this.#deps.hasFocus()) this.markViewedRead();
  }
}

export const GAME_DETECTION_MS = 30_000;

export type SessionStore = SessionRoot & SliceActions;
// The slices' actions are assigned to each store in its constructor.
export const SessionStore = SessionRoot as new (deps: SessionDeps) => SessionStore;

/** What views may call: every action of the slices and of the root. */
export type SessionActions = Omit<SessionStore, "getState" | "subscribe" | "slice" | "actions">;
