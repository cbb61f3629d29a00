// The session: the signed-in user's world, kept current from the gateway, and every action that changes it.
// State is replaced as a whole on each change, so views can subscribe with useSyncExternalStore.
import type { FrameListener } from "../gateway-client.ts";
import type { ReadyPayload, ServerPayload } from "../gateway-messages.ts";
import {
  emptyFriendLists,
  type ChannelKind,
  type DmChannel,
  type FriendLists,
  type Message,
  type MyStatus,
  type Quest,
  type Server,
} from "../records.ts";
import type { Direction, FriendRequest, ModerateRequest, RoleInput, UpdateRoleRequest } from "../requests.ts";
import type { SavedAccount } from "./accounts.ts";
import { isApiError } from "./auth-errors.ts";
import { displayNameIn } from "./derived.ts";
import { decideIncoming } from "./incoming.ts";
import {
  failPending,
  mergePage,
  oldestSent,
  receiveMessage,
  removeMessage,
  updateMessage,
} from "./message-list.ts";
import { placeCategoryIn, placeChannelIn, serverOfChannel } from "./placement.ts";
import type { SessionDeps } from "./ports.ts";
import {
  firstTextChannelId,
  initialState,
  putServer,
  viewedChannelIdOf,
  withViewedDefaults,
  without,
  type ChatMessage,
  type SessionState,
} from "./state.ts";

export type OlderResult = "end" | "busy" | "loaded";

const REPLY_QUOTE_MAX = 200;
const UNTIL_ROUNDS = 30;
const UNTIL_LIMIT = 100;
const BUSY_WAIT_MS = 200;

export class SessionStore {
  readonly #deps: SessionDeps;
  #state: SessionState;
  readonly #listeners = new Set<() => void>();
  // History bookkeeping: first page asked this connection, beginning reached, older page in flight.
  #historyAsked = new Set<string>();
  #historyComplete = new Set<string>();
  #olderInFlight = new Set<string>();
  #questsLoaded = new Set<string>();
  #lastGame: string | null = null;
  #lastViewedKey: string | null = null;
  #started = false;

  constructor(deps: SessionDeps) {
    this.#deps = deps;
    this.#state = initialState(deps.prefs.status(), deps.prefs.closedDms());
    this.registerHandlers();
  }

  // --- store plumbing ---

  getState = (): SessionState => this.#state;

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  private set(change: Partial<SessionState> | ((s: SessionState) => Partial<SessionState>)): void {
    const before = this.#state;
    const patch = typeof change === "function" ? change(before) : change;
    this.#state = { ...before, ...patch };
    if (this.#state.user?.id !== before.user?.id) this.userChanged();
    if (this.#state.activeServerId && this.#state.activeServerId !== before.activeServerId) {
      this.#deps.prefs.setActiveServerId(this.#state.activeServerId);
    }
    for (const listener of this.#listeners) listener();
    this.viewedMaybeChanged();
  }

  private userChanged(): void {
    const user = this.#state.user;
    this.#deps.setLogUser(user?.id ?? null);
    this.#state = {
      ...this.#state,
      mutedChannels: user ? this.#deps.prefs.mutedChannels(user.id) : new Set(),
    };
  }

  private viewedKey(): string | null {
    const s = this.#state;
    const channelId = s.homeOpen ? null : viewedChannelIdOf(s);
    return channelId && `${s.activeServerId}/${channelId}`;
  }

  /** The viewed channel counts as read the moment it changes while the page has the focus. */
  private viewedMaybeChanged(): void {
    const key = this.viewedKey();
    if (key === this.#lastViewedKey) return;
    this.#lastViewedKey = key;
    if (key && this.#deps.hasFocus()) this.markViewedRead();
  }

  private markViewedRead(): void {
    const channelId = this.#state.homeOpen ? null : viewedChannelIdOf(this.#state);
    if (channelId) this.markChannelRead(channelId);
  }

  private markChannelRead(channelId: string): void {
    const s = this.#state;
    if (channelId in s.channelUnread || channelId in s.channelMentions) {
      this.set({
        channelUnread: without(s.channelUnread, channelId),
        channelMentions: without(s.channelMentions, channelId),
      });
    }
    this.#deps.gateway.send({ t: "channel:read", d: { channelId } });
  }

  private markDmRead(dmId: string): void {
    if (this.#state.dms.some((d) => d.id === dmId && d.unread !== 0)) {
      this.set((s) => ({ dms: s.dms.map((d) => (d.id === dmId ? { ...d, unread: 0 } : d)) }));
    }
    this.#deps.gateway.send({ t: "channel:read", d: { channelId: dmId } });
  }

  /** The page got the input focus back: whatever is on screen counts as read. */
  windowFocused = (): void => {
    const s = this.#state;
    if (s.homeOpen) {
      if (s.activeDmId) this.markDmRead(s.activeDmId);
    } else this.markViewedRead();
  };

  // --- derived values ---

  displayNameOf = (userId: string): string | null => displayNameIn(this.#state, userId);

  // --- start-up and account ---

  /** Once, when the front end mounts: restore the sign-in from the stored token. */
  start = async (): Promise<void> => {
    if (this.#started) return;
    this.#started = true;
    await this.#deps.loadSecrets().catch(() => {});
    const token = this.#deps.token.get();
    if (!token) return this.set({ authRestoring: false });
    try {
      await this.refreshAccess();
    } catch (error) {
      if (isApiError(error) && error.status === 401) {
        const stale = this.#deps.accounts.current();
        this.#deps.token.clear();
        if (stale) this.#deps.accounts.forget(stale.userId);
      }
    } finally {
      this.set({ authRestoring: false });
    }
  };

  refreshAccess = async (): Promise<void> => {
    const access = await this.#deps.api.getAccess();
    this.set({ access });
    const boot = await this.#deps.api.getBootstrap();
    this.#deps.accounts.remember(boot.user, this.#deps.token.get());
    this.set((s) => ({
      user: boot.user,
      serverList: boot.servers,
      dms: sortDms(boot.dms),
      friends: boot.friends,
      activeServerId: s.activeServerId ?? boot.servers[0]?.id ?? null,
      viewedChannels: withViewedDefaults(s.viewedChannels, boot.servers),
    }));
    this.#deps.gateway.start();
    void this.joinPendingInvite();
  };

  private async joinPendingInvite(): Promise<void> {
    const code = this.#deps.takePendingInvite();
    if (!code) return;
    try {
      const server = await this.joinServer(code);
      const room = server.voiceRooms[0];
      if (room) this.set((s) => ({ viewedChannels: { ...s.viewedChannels, [server.id]: room.id } }));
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
    const userId = this.#state.user?.id;
    await this.#deps.calls.leaveRoom().catch(() => {});
    this.#deps.gateway.stop();
    await this.#deps.api.signOut().catch(() => {});
    this.#deps.token.clear();
    if (userId) this.#deps.accounts.forget(userId);
    this.#deps.calls.reset();
    this.#historyAsked = new Set();
    this.#historyComplete = new Set();
    this.#olderInFlight = new Set();
    this.#questsLoaded = new Set();
    // Nothing of the account that left may show to the next one: counters, quests and blocks go too.
    this.set({
      access: null,
      channelUnread: {},
      channelMentions: {},
      quests: {},
      games: {},
      blocks: new Set(),
      globalChatJoined: false,
      user: null,
      musicAccess: false,
      serverList: [],
      dms: [],
      friends: emptyFriendLists(),
      homeTab: "dms",
      homeOpen: false,
      activeDmId: null,
      profileTarget: null,
      activeServerId: null,
      viewedChannels: {},
      messages: {},
      presence: {},
      voiceStates: {},
    });
  };

  /** Keeps the signed-in account for later and opens the page again as the chosen one. */
  switchAccount = (account: SavedAccount): void => {
    this.#deps.accounts.switchTo(this.#state.user, account);
    this.#deps.reload();
  };

  /** Keeps the signed-in account for later and opens the page again at the sign-in screen. */
  addAnotherAccount = (): void => {
    this.#deps.accounts.addAnother(this.#state.user);
    this.#deps.reload();
  };

  updateAvatar = async (file: Blob): Promise<void> => {
    const image = await this.#deps.api.uploadAvatar(file);
    this.set((s) => ({ user: s.user && { ...s.user, image } }));
  };

  updateAccount = async (change: { displayName: string } | { username: string }): Promise<void> => {
    const answer = await this.#deps.api.updateMe(change);
    this.set((s) => ({ user: s.user && { ...s.user, name: answer.name, username: answer.username } }));
  };

  // --- servers and channels ---

  #put = (server: Server): Server => {
    this.set((s) => ({ serverList: putServer(s.serverList, server) }));
    return server;
  };

  private viewFirstTextChannel(server: Server, onlyWhenNone: boolean): void {
    const first = firstTextChannelId(server);
    this.set((s) =>
      first && !(onlyWhenNone && s.viewedChannels[server.id] !== undefined)
        ? { viewedChannels: { ...s.viewedChannels, [server.id]: first } }
        : {},
    );
  }

  selectServer = (serverId: string): void => this.set({ homeOpen: false, activeServerId: serverId });

  viewChannel = (channelId: string): void => {
    const serverId = this.#state.activeServerId;
    if (serverId) this.set((s) => ({ viewedChannels: { ...s.viewedChannels, [serverId]: channelId } }));
  };

  createServer = async (name: string): Promise<Server> => {
    const server = await this.#deps.api.createServer(name);
    this.set((s) => ({
      serverList: s.serverList.some((x) => x.id === server.id) ? s.serverList : [...s.serverList, server],
    }));
    this.viewFirstTextChannel(server, false);
    this.set({ homeOpen: false, activeServerId: server.id });
    return server;
  };

  joinServer = async (inviteCode: string): Promise<Server> => {
    const server = this.#put(await this.#deps.api.joinServer(inviteCode));
    this.viewFirstTextChannel(server, true);
    this.set({ homeOpen: false, activeServerId: server.id });
    return server;
  };

  createCategory = async (serverId: string, name: string) =>
    this.#put(await this.#deps.api.createCategory(serverId, name));
  createChannel = async (serverId: string, kind: ChannelKind, name: string, categoryId: string | null) =>
    this.#put(await this.#deps.api.createChannel(serverId, { kind, name, categoryId }));
  moveChannel = async (kind: ChannelKind, channelId: string, direction: Direction) =>
    this.#put(await this.#deps.api.moveChannel(channelId, kind, direction));
  moveChannelToCategory = async (kind: ChannelKind, channelId: string, categoryId: string | null) =>
    this.#put(await this.#deps.api.setChannelCategory(channelId, kind, categoryId));
  moveCategory = async (categoryId: string, direction: Direction) =>
    this.#put(await this.#deps.api.moveCategory(categoryId, direction));
  renameChannel = async (kind: ChannelKind, channelId: string, name: string) =>
    this.#put(await this.#deps.api.renameChannel(channelId, kind, name));
  renameCategory = async (categoryId: string, name: string) =>
    this.#put(await this.#deps.api.renameCategory(categoryId, name));
  deleteCategory = async (categoryId: string) => this.#put(await this.#deps.api.deleteCategory(categoryId));

  deleteChannel = async (kind: ChannelKind, channelId: string): Promise<Server> => {
    const server = this.#put(await this.#deps.api.deleteChannel(channelId, kind));
    this.set((s) => ({
      channelUnread: without(s.channelUnread, channelId),
      viewedChannels:
        s.viewedChannels[server.id] === channelId
          ? { ...s.viewedChannels, [server.id]: firstTextChannelId(server) ?? "" }
          : s.viewedChannels,
    }));
    return server;
  };

  /** Applied at once; a refused placement puts the server back as it was. */
  placeChannel = async (kind: ChannelKind, channelId: string, categoryId: string | null, index: number) => {
    const before = serverOfChannel(this.#state.serverList, kind, channelId);
    if (!before) return;
    this.#put(placeChannelIn(before, kind, channelId, categoryId, index));
    try {
      this.#put(await this.#deps.api.placeChannel(channelId, { kind, categoryId, index }));
    } catch (error) {
      this.#put(before);
      throw error;
    }
  };

  placeCategory = async (categoryId: string, index: number) => {
    const before = this.#state.serverList.find((s) => s.categories.some((c) => c.id === categoryId));
    if (!before) return;
    this.#put(placeCategoryIn(before, categoryId, index));
    try {
      this.#put(await this.#deps.api.placeCategory(categoryId, index));
    } catch (error) {
      this.#put(before);
      throw error;
    }
  };

  reorderServers = (serverIds: readonly string[]): void => {
    this.set((s) => {
      const byId = new Map(s.serverList.map((x) => [x.id, x]));
      const ordered = [...new Set(serverIds)].flatMap((id) => byId.get(id) ?? []);
      const placed = new Set(ordered.map((x) => x.id));
      return { serverList: [...ordered, ...s.serverList.filter((x) => !placed.has(x.id))] };
    });
    this.#deps.api.setServerOrder(this.#state.serverList.map((s) => s.id)).catch(() => {});
  };

  uploadServerIcon = async (serverId: string, file: Blob) =>
    this.#put(await this.#deps.api.uploadServerIcon(serverId, file));
  renameServer = async (serverId: string, name: string) =>
    this.#put(await this.#deps.api.renameServer(serverId, name));
  setCaptureProtected = async (serverId: string, on: boolean) =>
    this.#put(await this.#deps.api.setCaptureProtected(serverId, on));
  regenerateInvite = async (serverId: string) => this.#put(await this.#deps.api.regenerateInvite(serverId));
  createRole = async (serverId: string, role: RoleInput) =>
    this.#put(await this.#deps.api.createRole(serverId, role));
  updateRole = async (roleId: string, change: UpdateRoleRequest) =>
    this.#put(await this.#deps.api.updateRole(roleId, change));
  deleteRole = async (roleId: string) => this.#put(await this.#deps.api.deleteRole(roleId));
  moveRole = async (roleId: string, direction: Direction) =>
    this.#put(await this.#deps.api.moveRole(roleId, direction));
  setMemberRoles = async (serverId: string, userId: string, roleIds: string[]) =>
    this.#put(await this.#deps.api.setMemberRoles(serverId, userId, roleIds));

  loadBans = async (serverId: string) => (await this.#deps.api.getBans(serverId)).bans;
  unban = (serverId: string, userId: string) => this.#deps.api.unban(serverId, userId);
  moderate = (serverId: string, targetId: string, action: ModerateRequest["action"], roomId: string | null) =>
    this.#deps.api.moderate(serverId, { targetId, action, roomId: roomId ?? undefined });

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
    if (this.#deps.calls.roomServerId() === serverId) void this.#deps.calls.leaveRoom().catch(() => {});
    this.set((s) => ({
      serverList: s.serverList.filter((x) => x.id !== serverId),
      activeServerId: s.activeServerId === serverId ? null : s.activeServerId,
      serverSettingsId: s.serverSettingsId === serverId ? null : s.serverSettingsId,
      serverSettingsSection: s.serverSettingsId === serverId ? null : s.serverSettingsSection,
    }));
  };

  openServerSettings = (serverId: string | null, section: string | null = null): void =>
    this.set({ serverSettingsId: serverId, serverSettingsSection: serverId ? section : null });

  // --- unread, presence, blocks ---

  toggleChannelMute = (channelId: string): void => {
    const user = this.#state.user;
    if (!user) return;
    const muted = new Set(this.#state.mutedChannels);
    if (muted.delete(channelId)) {
      this.set({ mutedChannels: muted });
    } else {
      muted.add(channelId);
      this.set({ mutedChannels: muted });
      this.markChannelRead(channelId);
    }
    this.#deps.prefs.setMutedChannels(user.id, muted);
  };

  setMyStatus = (status: MyStatus): void => {
    this.#deps.prefs.setStatus(status);
    this.set({ myStatus: status });
    this.#deps.gateway.send({ t: "presence:set", d: { status } });
  };

  /** The detected game (or none); sent now and again after every ready. */
  setGame = (name: string | null): void => {
    this.#lastGame = name;
    this.#deps.gateway.send({ t: "game:set", d: { name } });
  };

  toggleBlock = async (userId: string): Promise<void> => {
    const blocked = !this.#state.blocks.has(userId);
    await this.#deps.api.setBlocked(userId, blocked);
    this.set((s) => {
      const blocks = new Set(s.blocks);
      if (blocked) blocks.add(userId);
      else blocks.delete(userId);
      return { blocks };
    });
  };

  joinGlobalChat = async (): Promise<void> => {
    await this.#deps.api.setGlobalChatJoined(true);
    this.set({ globalChatJoined: true });
  };

  leaveGlobalChat = async (): Promise<void> => {
    await this.#deps.api.setGlobalChatJoined(false);
    this.set({ globalChatJoined: false });
  };

  // --- messages ---

  private setList(channelId: string, change: (list: ChatMessage[]) => ChatMessage[]): void {
    this.set((s) => ({ messages: { ...s.messages, [channelId]: change(s.messages[channelId] ?? []) } }));
  }

  ensureHistory = async (channelId: string): Promise<void> => {
    if (this.#historyAsked.has(channelId)) return;
    this.#historyAsked.add(channelId);
    try {
      const page = await this.#deps.api.getMessages(channelId, { limit: 50 });
      if (!page.hasMore) this.#historyComplete.add(channelId);
      this.setList(channelId, (list) => mergePage(list, page.messages));
    } catch {
      this.#historyAsked.delete(channelId);
    }
  };

  loadOlderMessages = async (channelId: string, limit = 50): Promise<OlderResult> => {
    if (this.#historyComplete.has(channelId)) return "end";
    if (this.#olderInFlight.has(channelId)) return "busy";
    const anchor = oldestSent(this.#state.messages[channelId] ?? []);
    if (!anchor) return "busy";
    this.#olderInFlight.add(channelId);
    try {
      const page = await this.#deps.api.getMessages(channelId, { limit, before: anchor.id });
      if (!page.hasMore) this.#historyComplete.add(channelId);
      if (page.messages.length === 0) return "end";
      this.setList(channelId, (list) => mergePage(list, page.messages));
      return "loaded";
    } catch {
      return "busy";
    } finally {
      this.#olderInFlight.delete(channelId);
    }
  };

  loadMessagesUntil = async (channelId: string, messageId: string): Promise<boolean> => {
    const held = () => (this.#state.messages[channelId] ?? []).some((m) => m.id === messageId);
    for (let round = 0; round < UNTIL_ROUNDS && !held(); round++) {
      const result = await this.loadOlderMessages(channelId, UNTIL_LIMIT);
      if (result === "end") break;
      if (result === "busy") await this.#deps.sleep(BUSY_WAIT_MS);
    }
    return held();
  };

  /** False when nothing went out (no user, empty text, or no connection); the caller shows why. */
  sendMessage = (channelId: string, text: string, replyTo: Message | null = null): boolean => {
    const user = this.#state.user;
    const content = text.trim();
    if (!user || content === "") return false;
    const nonce = this.#deps.newNonce();
    if (!this.sendFrame(channelId, content, nonce, replyTo?.id)) return false;
    const pending: ChatMessage = {
      id: nonce,
      channelId,
      authorId: user.id,
      authorName: user.name,
      content,
      createdAt: this.#deps.now(),
      pending: true,
      clientKey: nonce,
      replyTo: replyTo && {
        id: replyTo.id,
        authorId: replyTo.authorId,
        authorName: replyTo.authorName,
        content: replyTo.content.slice(0, REPLY_QUOTE_MAX),
      },
    };
    this.setList(channelId, (list) => [...list, pending]);
    return true;
  };

  private sendFrame(
    channelId: string,
    content: string,
    nonce: string,
    replyToId: string | undefined,
  ): boolean {
    return this.#deps.gateway.send({
      t: "message:send",
      d: replyToId === undefined ? { channelId, content, nonce } : { channelId, content, nonce, replyToId },
    });
  }

  /** Sends a refused message again in its place; false (and still failed) when there is no connection. */
  retryMessage = (channelId: string, messageId: string): boolean => {
    const failed = this.#state.messages[channelId]?.find((m) => m.id === messageId && m.failed !== undefined);
    if (!failed) return false;
    const nonce = this.#deps.newNonce();
    if (!this.sendFrame(channelId, failed.content, nonce, failed.replyTo?.id)) return false;
    this.setList(channelId, (list) =>
      list.map((m) =>
        m === failed ? { ...m, id: nonce, failed: undefined, createdAt: this.#deps.now() } : m,
      ),
    );
    return true;
  };

  /** Drops a refused message the user gave up on. */
  discardMessage = (channelId: string, messageId: string): void => {
    if (this.#state.messages[channelId]?.some((m) => m.id === messageId && m.failed !== undefined)) {
      this.setList(channelId, (list) => list.filter((m) => m.id !== messageId));
    }
  };

  editMessage = (messageId: string, content: string) => this.#deps.api.editMessage(messageId, content);
  deleteMessage = (messageId: string) => this.#deps.api.deleteMessage(messageId);
  pinMessage = (messageId: string, pinned: boolean) => this.#deps.api.setPinned(messageId, pinned);

  // --- conversations and home ---

  openHome = (): void =>
    this.set((s) => ({
      homeOpen: true,
      homeTab: s.homeTab === "game" ? "dms" : s.homeTab,
      activeDmId: s.activeDmId ?? s.dms[0]?.id ?? null,
    }));

  openFriends = (): void => this.set({ homeOpen: true, homeTab: "friends" });
  openGame = (): void => this.set({ homeOpen: true, homeTab: "game" });

  selectDm = (dmId: string): void => {
    if (this.#state.closedDms.has(dmId)) {
      const closed = new Map(this.#state.closedDms);
      closed.delete(dmId);
      this.#deps.prefs.setClosedDms(closed);
      this.set({ closedDms: closed });
    }
    this.set({ homeOpen: true, homeTab: "dms", activeDmId: dmId });
    this.markDmRead(dmId);
  };

  closeDm = (dmId: string): void => {
    const now = this.#deps.now();
    const closed = new Map(this.#state.closedDms).set(dmId, now);
    this.#deps.prefs.setClosedDms(closed);
    this.set((s) => {
      if (s.activeDmId !== dmId) return { closedDms: closed };
      const next = s.dms.find((d) => {
        if (d.id === dmId) return false;
        const closedAt = closed.get(d.id);
        return closedAt === undefined || (d.lastMessage?.createdAt ?? 0) > closedAt;
      });
      return { closedDms: closed, activeDmId: next?.id ?? null };
    });
  };

  private async dmWith(userId: string): Promise<DmChannel> {
    const existing = this.#state.dms.find((d) => d.other.id === userId);
    if (existing) return existing;
    const dm = await this.#deps.api.openDm(userId);
    this.set((s) => ({ dms: [dm, ...s.dms.filter((d) => d.id !== dm.id)] }));
    return dm;
  }

  openDmWith = async (userId: string): Promise<void> => this.selectDm((await this.dmWith(userId)).id);

  sendDirectMessage = async (userId: string, text: string): Promise<boolean> =>
    this.sendMessage((await this.dmWith(userId)).id, text);

  // --- friends ---

  sendFriendRequest = async (target: FriendRequest) =>
    this.#setFriends(await this.#deps.api.requestFriend(target));
  acceptFriend = async (linkId: string) => this.#setFriends(await this.#deps.api.acceptFriend(linkId));
  removeFriend = async (linkId: string) => this.#setFriends(await this.#deps.api.removeFriend(linkId));
  #setFriends = (friends: FriendLists): void => this.set({ friends });

  // --- quests ---

  ensureQuests = async (serverId: string): Promise<void> => {
    if (this.#questsLoaded.has(serverId)) return;
    this.#questsLoaded.add(serverId);
    try {
      this.setQuests(serverId, (await this.#deps.api.getQuests(serverId)).quests);
    } catch {
      this.#questsLoaded.delete(serverId);
    }
  };

  private setQuests(serverId: string, quests: Quest[]): void {
    this.set((s) => ({ quests: { ...s.quests, [serverId]: quests } }));
  }

  /** An answer's list belongs to the server of its first quest; an empty answer names no server. */
  private setQuestsOfAnswer(quests: Quest[]): void {
    if (quests.length > 0) this.setQuests(quests[0].serverId, quests);
  }

  addQuest = async (serverId: string, title: string) =>
    this.setQuests(serverId, (await this.#deps.api.addQuest(serverId, title)).quests);
  clearDoneQuests = async (serverId: string) =>
    this.setQuests(serverId, (await this.#deps.api.clearDoneQuests(serverId)).quests);
  setQuestDone = async (questId: string, done: boolean) =>
    this.setQuestsOfAnswer((await this.#deps.api.updateQuest(questId, { done })).quests);
  renameQuest = async (questId: string, title: string) =>
    this.setQuestsOfAnswer((await this.#deps.api.updateQuest(questId, { title })).quests);

  removeQuest = async (questId: string): Promise<void> => {
    const { quests } = await this.#deps.api.deleteQuest(questId);
    if (quests.length > 0) return this.setQuestsOfAnswer(quests);
    this.set((s) => ({
      quests: Object.fromEntries(
        Object.entries(s.quests).map(([id, list]) => [id, list.filter((q) => q.id !== questId)]),
      ),
    }));
  };

  // --- profile card ---

  openProfile = (userId: string, x: number, y: number): void => this.set({ profileTarget: { userId, x, y } });
  closeProfile = (): void => this.set({ profileTarget: null });

  // --- notifications ---

  /** A click on a notification opens what it was about. */
  openNotification = (channelId: string, kind: "dm" | "channel"): void => {
    if (kind === "dm") return this.selectDm(channelId);
    const server = this.#state.serverList.find((s) => s.textChannels.some((c) => c.id === channelId));
    if (!server) return;
    this.set((s) => ({
      homeOpen: false,
      activeServerId: server.id,
      viewedChannels: { ...s.viewedChannels, [server.id]: channelId },
    }));
  };

  // --- game traffic ---

  dravonSend = (frame: Parameters<SessionDeps["gateway"]["send"]>[0]) => this.#deps.gateway.send(frame);
  dravonSubscribe = (listener: FrameListener) => this.#deps.gateway.on("dravon", listener);
  partySubscribe = (listener: FrameListener) => this.#deps.gateway.on("party", listener);
  wsRttMs = (): number => this.#deps.gateway.wsRttMs;

  // --- gateway frames ---

  private registerHandlers(): void {
    const gw = this.#deps.gateway;
    const calls = this.#deps.calls;
    gw.on("status", (gatewayStatus) => this.set({ gatewayStatus }));
    gw.on("ready", (payload) => this.onReady(payload));
    gw.on("message", (payload) => this.onMessage(payload));
    gw.on("messageUpdate", ({ message }) =>
      this.set((s) =>
        s.messages[message.channelId]
          ? {
              messages: {
                ...s.messages,
                [message.channelId]: updateMessage(s.messages[message.channelId], message),
              },
            }
          : {},
      ),
    );
    gw.on("messageDelete", ({ channelId, messageId }) =>
      this.set((s) =>
        s.messages[channelId]
          ? { messages: { ...s.messages, [channelId]: removeMessage(s.messages[channelId], messageId) } }
          : {},
      ),
    );
    gw.on("presence", ({ userId, status }) =>
      this.set((s) =>
        status === "offline"
          ? { presence: without(s.presence, userId), games: without(s.games, userId) }
          : { presence: { ...s.presence, [userId]: status } },
      ),
    );
    gw.on("game", ({ userId, game }) => {
      if ((this.#state.games[userId] ?? null) === game) return;
      this.set((s) => ({ games: game === null ? without(s.games, userId) : { ...s.games, [userId]: game } }));
    });
    const serverIn = ({ server }: { server: Server }) =>
      this.set((s) => ({
        serverList: putServer(s.serverList, server),
        viewedChannels: withViewedDefaults(s.viewedChannels, [server]),
      }));
    gw.on("serverCreated", serverIn);
    gw.on("serverUpdated", serverIn);
    gw.on("serverDeleted", ({ serverId }) => this.dropServer(serverId));
    gw.on("dmChannel", ({ channel }) => this.onDmChannel(channel));
    gw.on("musicAccess", ({ allowed }) => this.set({ musicAccess: allowed }));
    gw.on("friendsUpdate", (friends) => {
      if (friends.incoming.length > this.#state.friends.incoming.length) this.#deps.playSound("dm");
      this.set({ friends });
    });
    gw.on("questsUpdate", ({ serverId, quests }) => {
      this.#questsLoaded.add(serverId);
      this.setQuests(serverId, quests);
    });
    gw.on("memberJoined", ({ serverId, member }) =>
      this.set((s) => ({
        serverList: s.serverList.map((x) =>
          x.id === serverId && !x.members.some((m) => m.id === member.id)
            ? { ...x, members: [...x.members, member] }
            : x,
        ),
      })),
    );
    gw.on("serverError", (payload) => this.onServerError(payload));
    gw.on("voiceState", (payload) => calls.voiceState(payload));
    gw.on("moderation", (payload) => calls.moderation(payload));
    gw.on("streamViewer", (payload) => calls.streamViewer(payload));
    gw.on("voiceTakeover", (payload) => calls.voiceTakeover(payload));
  }

  private onReady(payload: ReadyPayload): void {
    const muted = this.#state.mutedChannels;
    const unread = Object.fromEntries(Object.entries(payload.unread).filter(([id]) => !muted.has(id)));
    this.#historyAsked = new Set();
    this.set((s) => ({
      serverList: payload.servers,
      dms: sortDms(payload.dms),
      friends: payload.friends,
      channelUnread: unread,
      channelMentions: payload.mentions,
      musicAccess: payload.musicAccess,
      presence: payload.presence,
      games: payload.games,
      blocks: new Set(payload.blocks),
      globalChatJoined: payload.globalChat,
      voiceStates: Object.fromEntries(payload.voiceStates.map((v) => [v.userId, v])),
      activeServerId:
        s.activeServerId && payload.servers.some((x) => x.id === s.activeServerId)
          ? s.activeServerId
          : (payload.servers[0]?.id ?? null),
      viewedChannels: withViewedDefaults(s.viewedChannels, payload.servers),
    }));
    const gw = this.#deps.gateway;
    if (this.#state.myStatus !== "online")
      gw.send({ t: "presence:set", d: { status: this.#state.myStatus } });
    if (this.#lastGame !== null) gw.send({ t: "game:set", d: { name: this.#lastGame } });
    this.#deps.calls.afterReady();
    // The channel on screen is read, whatever the service counted while we were away.
    if (this.#deps.hasFocus()) this.markViewedRead();
  }

  private onMessage({ message, nonce }: ServerPayload<"message:new">): void {
    const effects = decideIncoming(
      {
        state: this.#state,
        focused: this.#deps.hasFocus(),
        notify: this.#deps.prefs.notify(),
        globalChatMuted: this.#deps.prefs.globalChatMuted(),
        displayNameOf: this.displayNameOf,
      },
      message,
    );
    if (effects.playSound) this.#deps.playSound("dm");
    try {
      this.#deps.chatBubble({ userId: message.authorId, text: effects.plainText });
    } catch {
      // The speech bubble is decoration; the message itself still arrives.
    }
    if (effects.notification) this.#deps.notify(effects.notification);
    if (effects.markRead) this.#deps.gateway.send({ t: "channel:read", d: { channelId: effects.markRead } });
    const channelId = message.channelId;
    this.set((s) => ({
      channelUnread: effects.countUnread
        ? { ...s.channelUnread, [channelId]: (s.channelUnread[channelId] ?? 0) + 1 }
        : s.channelUnread,
      channelMentions: effects.countMention
        ? { ...s.channelMentions, [channelId]: (s.channelMentions[channelId] ?? 0) + 1 }
        : s.channelMentions,
      messages: { ...s.messages, [channelId]: receiveMessage(s.messages[channelId] ?? [], message, nonce) },
    }));
  }

  /** A refused send: its pending copy shows the service's reason and waits for a retry or a discard. */
  private onServerError({ message, nonce }: ServerPayload<"error">): void {
    if (nonce === undefined) return;
    for (const [channelId, list] of Object.entries(this.#state.messages)) {
      const failed = failPending(list, nonce, message);
      if (failed) return this.set((s) => ({ messages: { ...s.messages, [channelId]: failed } }));
    }
  }

  private onDmChannel(channel: DmChannel): void {
    const s = this.#state;
    const seen = s.homeOpen && s.activeDmId === channel.id && this.#deps.hasFocus();
    const isNew = !s.dms.some((d) => d.id === channel.id);
    const fromAnother = channel.lastMessage !== null && channel.lastMessage.authorId !== s.user?.id;
    if (isNew && fromAnother && !seen) this.#deps.playSound("dm");
    const entry = seen ? { ...channel, unread: 0 } : channel;
    this.set((st) => ({ dms: sortDms([entry, ...st.dms.filter((d) => d.id !== channel.id)]) }));
    if (seen) this.#deps.gateway.send({ t: "channel:read", d: { channelId: channel.id } });
  }
}

const sortDms = (dms: readonly DmChannel[]) => [...dms].sort((a, b) => b.updatedAt - a.updatedAt);
