// Fakes of the session's surroundings for tests: a gateway whose frames a test delivers, an API whose calls a test
// answers, and preferences and token in memory.
import type { OutgoingFrame } from "../gateway-messages.ts";
import type { GatewayHandlers, GatewayStatus } from "../gateway-client.ts";
import { emptyFriendLists, type Message, type Server, type User } from "../records.ts";
import { AccountBook, type CurrentToken } from "./accounts.ts";
import { noCalls } from "./calls.ts";
import type {
  ChatNotification,
  NotifyPrefs,
  SessionApi,
  SessionDeps,
  SessionGateway,
  SessionPrefs,
} from "./ports.ts";
import { SessionStore } from "./session-store.ts";

export class FakeGateway implements SessionGateway {
  connected = true;
  started = 0;
  stopped = 0;
  sent: OutgoingFrame[] = [];
  status: GatewayStatus = "offline";
  wsRttMs = 0;
  private handlers = new Map<string, Set<(payload: never) => void>>();

  start = () => void this.started++;
  stop = () => void this.stopped++;
  isReady = () => this.connected;
  send = (frame: OutgoingFrame) => {
    if (!this.connected) return false;
    this.sent.push(frame);
    return true;
  };
  on<K extends keyof GatewayHandlers>(name: K, callback: GatewayHandlers[K]): () => void {
    const set = this.handlers.get(name) ?? new Set();
    this.handlers.set(name, set);
    const listener = callback as (payload: never) => void;
    set.add(listener);
    return () => void set.delete(listener);
  }

  deliver<K extends keyof GatewayHandlers>(name: K, payload: Parameters<GatewayHandlers[K]>[0]): void {
    for (const listener of [...(this.handlers.get(name) ?? [])])
      (listener as (p: typeof payload) => void)(payload);
  }

  sentOf<T extends OutgoingFrame["t"]>(t: T) {
    return this.sent.filter((f): f is Extract<OutgoingFrame, { t: T }> => f.t === t);
  }
}

export class MemoryToken implements CurrentToken {
  constructor(public value: string | null = null) {}
  get = () => this.value;
  set = (token: string) => void (this.value = token);
  clear = () => void (this.value = null);
}

export class MemoryPrefs implements SessionPrefs {
  myStatus: "online" | "dnd" | "invisible" = "online";
  muted = new Map<string, Set<string>>();
  closed = new Map<string, number>();
  notifyPrefs: NotifyPrefs = { dms: true, servers: true };
  globalMuted = false;
  activeServerId: string | null = null;
  status = () => this.myStatus;
  setStatus = (s: "online" | "dnd" | "invisible") => void (this.myStatus = s);
  mutedChannels = (userId: string) => new Set(this.muted.get(userId) ?? []);
  setMutedChannels = (userId: string, ids: ReadonlySet<string>) => void this.muted.set(userId, new Set(ids));
  closedDms = () => new Map(this.closed);
  setClosedDms = (closed: ReadonlyMap<string, number>) => void (this.closed = new Map(closed));
  notify = () => this.notifyPrefs;
  globalChatMuted = () => this.globalMuted;
  setActiveServerId = (id: string) => void (this.activeServerId = id);
}

export class MemorySlot {
  constructor(public text: string | null = null) {}
  read = () => this.text;
  write = (text: string) => void (this.text = text);
}

/** An API whose every call fails unless the test supplies it. */
export function fakeApi(calls: Partial<SessionApi> = {}): SessionApi {
  return new Proxy(calls as SessionApi, {
    get(target, name: string) {
      return target[name as keyof SessionApi] ?? (() => Promise.reject(new Error(`unexpected api.${name}`)));
    },
  });
}

export function makeSession(api: Partial<SessionApi> = {}, overrides: Partial<SessionDeps> = {}) {
  const gateway = new FakeGateway();
  const token = new MemoryToken("tok-ana");
  const slot = new MemorySlot();
  const prefs = new MemoryPrefs();
  const notifications: ChatNotification[] = [];
  const sounds: string[] = [];
  const bubbles: { userId: string; text: string }[] = [];
  let focused = true;
  let nonce = 0;
  let clock = 1_000;
  let reloads = 0;
  const deps: SessionDeps = {
    api: fakeApi(api),
    gateway,
    token,
    accounts: new AccountBook(slot, token, () => clock),
    prefs,
    loadSecrets: async () => {},
    reload: () => void reloads++,
    takePendingInvite: () => null,
    hasFocus: () => focused,
    notify: (n) => void notifications.push(n),
    playSound: (name) => void sounds.push(name),
    chatBubble: (b) => void bubbles.push(b),
    setLogUser: () => {},
    calls: noCalls,
    newNonce: () => `nonce-${++nonce}`,
    now: () => ++clock,
    sleep: async () => {},
    ...overrides,
  };
  // Made on first use: a test that hands `deps` to a SessionProvider gets the provider's store only, and no second
  // store that hears the same gateway.
  let store: SessionStore | null = null;
  return {
    get store(): SessionStore {
      return (store ??= new SessionStore(deps));
    },
    gateway,
    token,
    slot,
    prefs,
    notifications,
    sounds,
    bubbles,
    deps,
    setFocus: (on: boolean) => void (focused = on),
    reloads: () => reloads,
  };
}

/** A session whose restore signs `user` in to `servers`, every channel answering `history`. */
export function makeSignedInSession(
  user: User,
  servers: Server[],
  history: Message[] = [],
  api: Partial<SessionApi> = {},
) {
  return makeSession({
    getAccess: async () => ({ user, admin: false, perms: [], nativeShare: false, game: false }),
    getBootstrap: async () => ({ user, servers, dms: [], friends: emptyFriendLists() }),
    getMessages: async () => ({ messages: history, hasMore: false }),
    ...api,
  });
}

// Records.
export const ana = { id: "u-ana", name: "Ana", username: "ana" };
export const bia = { id: "u-bia", name: "Bia", username: "bia" };

export function server(id: string, over: Partial<Server> = {}): Server {
  return {
    id,
    name: `Servidor ${id}`,
    ownerId: ana.id,
    inviteCode: `inv-${id}`,
    image: null,
    captureProtected: false,
    roles: [],
    categories: [],
    textChannels: [{ id: `${id}-geral`, serverId: id, name: "geral", position: 0, categoryId: null }],
    voiceRooms: [{ id: `${id}-sala`, serverId: id, name: "Sala", position: 0, categoryId: null }],
    members: [
      { ...ana, image: null, roleIds: [], voiceMuted: false },
      { ...bia, image: null, roleIds: [], voiceMuted: false },
    ],
    ...over,
  };
}

export function message(id: string, channelId: string, over: Partial<Message> = {}): Message {
  return { id, channelId, authorId: bia.id, authorName: bia.name, content: "oi", createdAt: 100, ...over };
}

export function readyPayload(over: Record<string, unknown> = {}) {
  return {
    user: ana,
    servers: [server("s1")],
    presence: {},
    games: {},
    blocks: [],
    globalChat: false,
    voiceStates: [],
    dms: [],
    friends: { friends: [], incoming: [], outgoing: [] },
    unread: {},
    mentions: {},
    musicAccess: false,
    heartbeatIntervalMs: 30_000,
    ...over,
  };
}
