// Fakes of the session's surroundings for tests: a gateway whose frames a test delivers, an API whose calls a test
// answers, and preferences and token in memory.
import type { OutgoingFrame } from "../gateway-messages.ts";
import type { GatewayHandlers, GatewayStatus } from "../gateway-client.ts";
import { emptyFriendLists, type Message, type Server, type User } from "../records.ts";
import { AccountBook, type CurrentToken } from "./accounts.ts";
import {
  DefaultCallSettings,
  IdleCallEngine,
  quietCalls,
  type CallDeps,
  type CallEngineEvents,
  type CallSettings,
} from "./calls.ts";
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
  retries = 0;
  sent: OutgoingFrame[] = [];
  status: GatewayStatus = "offline";
  wsRttMs = 0;
  private handlers = new Map<string, Set<(payload: never) => void>>();

  start = () => void this.started++;
  stop = () => void this.stopped++;
  retryNow = () => void this.retries++;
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
    restoring: () => {},
    reload: () => void reloads++,
    takePendingInvite: () => null,
    hasFocus: () => focused,
    notify: (n) => void notifications.push(n),
    playSound: (name) => void sounds.push(name),
    chatBubble: (b) => void bubbles.push(b),
    setLogUser: () => {},
    calls: quietCalls(),
    games: null,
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
  overrides: Partial<SessionDeps> = {},
) {
  return makeSession(
    {
      getAccess: async () => ({ user, admin: false, perms: [], nativeShare: false, game: false }),
      getBootstrap: async () => ({ user, servers, dms: [], friends: emptyFriendLists() }),
      getMessages: async () => ({ messages: history, hasMore: false }),
      ...api,
    },
    overrides,
  );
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

/** An engine that joins at once and records what the session asks of it; a test fires its events. */
export class FakeCallEngine extends IdleCallEngine {
  override roomId: string | null = null;
  voice = { muted: false, deafened: false };
  watched = new Set<string>();
  sharing = false;
  readonly handlers: Partial<CallEngineEvents> = {};
  readonly left: (string | undefined)[] = [];
  joinGate: Promise<void> | null = null;

  override on = <E extends keyof CallEngineEvents>(event: E, handler: CallEngineEvents[E]) => {
    this.handlers[event] = handler;
  };
  fire<E extends keyof CallEngineEvents>(event: E, ...args: Parameters<CallEngineEvents[E]>): void {
    (this.handlers[event] as (...a: Parameters<CallEngineEvents[E]>) => void)(...args);
  }
  override join = async (roomId: string) => {
    if (this.joinGate) await this.joinGate;
    this.roomId = roomId;
    this.fire("connected", roomId);
  };
  override leave = async (reason?: string) => {
    this.left.push(reason);
    if (this.roomId === null) return;
    this.roomId = null;
    this.fire("disconnected", reason ?? null);
  };
  override reset = () => void (this.roomId = null);
  override setVoice = async (muted: boolean, deafened: boolean) => void (this.voice = { muted, deafened });
  override isSharing = () => this.sharing;
  override startScreenShare = async () => (this.sharing = true);
  override stopScreenShare = async () => void (this.sharing = false);
  override switchShareSource = async () => this.sharing;
  override setCamera = async (on: boolean) => on;
  override watchStream = (id: string, on: boolean) =>
    void (on ? this.watched.add(id) : this.watched.delete(id));
  override watchedIds = () => this.watched;
}

/** Settings whose microphone test opens at once. */
export class FakeCallSettings extends DefaultCallSettings {
  override startMicTest = async () => true;
}

/** Calls on a fake engine, with the native half, sounds and alerts recorded. */
export function fakeCalls(engine = new FakeCallEngine(), settings: CallSettings = new FakeCallSettings()) {
  const native: string[] = [];
  const played: string[] = [];
  const alerts: [string, string][] = [];
  let shareEnded: ((reason: string) => void) | null = null;
  let stillRinging: (() => boolean) | null = null;
  const base = quietCalls(engine, settings);
  const calls: CallDeps = {
    ...base,
    native: {
      isDesktop: true,
      setTrayStatus: async (status) => void native.push(`tray ${status}`),
      setStreamBoost: async (on) => void native.push(`boost ${on}`),
      setCaptureProtection: async (on) => void native.push(`protect ${on}`),
      focusWindow: async () => {},
      toggleOverlay: async () => void native.push("overlay"),
      startNativeShare: async () => void native.push("start share"),
      stopNativeShare: async () => void native.push("stop share"),
      onNativeShareEnded: async (handler) => {
        shareEnded = handler;
        return () => {};
      },
    },
    sounds: {
      play: (name) => void played.push(name),
      startRing: (still) => {
        played.push("ring");
        stillRinging = still;
      },
      stopRing: () => {
        played.push("ring stop");
        stillRinging = null;
      },
    },
    alert: (title, message) => void alerts.push([title, message]),
  };
  return {
    calls,
    engine,
    native,
    played,
    alerts,
    endShare: (reason: string) => shareEnded?.(reason),
    stillRinging: () => stillRinging?.() ?? null,
  };
}
