// One WebSocket to the service's gateway while a user is signed in: hello, heartbeat, reconnects with back-off, and
// every incoming frame checked and routed. Nothing is queued and nothing is resumed: each connection starts with a
// full ready, and the session sends its own state again after it. Outgoing frames are never logged (hello carries
// the bearer token).
import { GATEWAY_URL } from "./config.ts";
import {
  serverMessages,
  type FamilyFrame,
  type FrameCatalogue,
  type FrameFamily,
  type IncomingFrame,
  type OutgoingFrame,
  type ReadyPayload,
  type ServerPayload,
} from "./gateway-messages.ts";
import { tokenStore } from "./token-store.ts";

export type GatewayStatus = "offline" | "connecting" | "connected";

export const PONG_TIMEOUT_MS = 15_000;
export const RECONNECT_MAX_MS = 30_000;
export const RECONNECT_FIRST_MS = 1_000;
/** The heartbeat interval the client accepts from the service; anything outside is taken to the nearest bound. */
export const HEARTBEAT_MIN_MS = 1_000;
export const HEARTBEAT_MAX_MS = 120_000;

function makeDeviceId(): string {
  const uuid = globalThis.crypto?.randomUUID?.();
  if (uuid) return uuid;
  return `dev-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
}

/** Chosen once per page load and sent in every hello of this page. */
export const DEVICE_ID = makeDeviceId();

/** Which handler receives each frame type. */
export const handlerOf = {
  "message:new": "message",
  "message:update": "messageUpdate",
  "message:delete": "messageDelete",
  "presence:update": "presence",
  "game:update": "game",
  "voice:state": "voiceState",
  "server:created": "serverCreated",
  "server:updated": "serverUpdated",
  "server:deleted": "serverDeleted",
  "dm:channel": "dmChannel",
  "quests:update": "questsUpdate",
  "friends:update": "friendsUpdate",
  "music:access": "musicAccess",
  "server:member_joined": "memberJoined",
  "stream:viewer": "streamViewer",
  moderation: "moderation",
  "voice:takeover": "voiceTakeover",
  error: "serverError",
} as const;
type RoutedType = keyof typeof handlerOf;

/** Receives the frames of one family, whole. */
export type FamilyListener<F extends FrameFamily> = (frame: FamilyFrame<F>) => void;

export type GatewayHandlers = {
  [T in RoutedType as (typeof handlerOf)[T]]: (payload: ServerPayload<T>) => void;
} & {
  ready: (payload: ReadyPayload) => void;
  status: (status: GatewayStatus) => void;
  /** The game's room and arena frames, whole. */
  dravon: FamilyListener<"dravon">;
  /** The game's party and story frames, whole. */
  party: FamilyListener<"party">;
};
type HandlerName = keyof GatewayHandlers;

/** What the client needs of a WebSocket; the browser's fits, and tests hand in a fake. */
export interface GatewaySocket {
  readonly readyState: number;
  send(data: string): void;
  close(): void;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: unknown) => void) | null;
}

const OPEN = 1;
const CLOSED = 3;

export interface GatewayOptions {
  url?: string;
  getToken?: () => string | null;
  createSocket?: (url: string) => GatewaySocket;
  /** Where "online" and "focus" are heard; the page's window by default. */
  wakeTarget?: Pick<EventTarget, "addEventListener" | "removeEventListener"> | null;
  random?: () => number;
  catalogue?: FrameCatalogue;
  /** Where the client's own warnings go; the console (and with it the page's log) by default. */
  warn?: (message: string, context: Record<string, unknown>) => void;
}

type Timer = ReturnType<typeof setTimeout>;

export class GatewayClient {
  private ws: GatewaySocket | null = null;
  private stopped = true;
  private attempts = 0;
  private reconnectTimer: Timer | null = null;
  private heartbeatTimer: ReturnType<typeof setInterval> | null = null;
  private pongTimer: Timer | null = null;
  private readonly listeners = new Map<HandlerName, Set<(payload: never) => void>>();
  private rtt = 0;
  private currentStatus: GatewayStatus = "offline";
  private badIntervalLogged = false;

  private readonly url: string;
  private readonly getToken: () => string | null;
  private readonly createSocket: (url: string) => GatewaySocket;
  private readonly wakeTarget: GatewayOptions["wakeTarget"];
  private readonly random: () => number;
  private readonly catalogue: FrameCatalogue;
  private readonly warn: NonNullable<GatewayOptions["warn"]>;
  private readonly wake = () => this.wakeUp();

  constructor(options: GatewayOptions = {}) {
    this.url = options.url ?? GATEWAY_URL;
    this.getToken = options.getToken ?? (() => tokenStore.get());
    this.createSocket = options.createSocket ?? ((url) => new WebSocket(url) as unknown as GatewaySocket);
    this.wakeTarget = options.wakeTarget !== undefined ? options.wakeTarget : (globalThis.window ?? null);
    this.random = options.random ?? Math.random;
    this.catalogue = options.catalogue ?? serverMessages;
    this.warn = options.warn ?? ((message, context) => console.warn(`[gateway] ${message}`, context));
  }

  /** The last measured round trip in ms, 0 before the first pong. */
  get wsRttMs(): number {
    return this.rtt;
  }

  get status(): GatewayStatus {
    return this.currentStatus;
  }

  start(): void {
    if (!this.stopped) return;
    this.stopped = false;
    this.attempts = 0;
    this.wakeTarget?.addEventListener("online", this.wake);
    this.wakeTarget?.addEventListener("focus", this.wake);
    this.connect();
  }

  stop(): void {
    this.stopped = true;
    this.wakeTarget?.removeEventListener("online", this.wake);
    this.wakeTarget?.removeEventListener("focus", this.wake);
    this.cancelReconnect();
    this.clearHeartbeat();
    const ws = this.ws;
    this.ws = null;
    ws?.close();
    this.setStatus("offline");
  }

  isReady(): boolean {
    return this.currentStatus === "connected" && this.ws?.readyState === OPEN;
  }

  /** False, with nothing sent or kept, unless the gateway is ready; each caller decides what that means. */
  send(frame: OutgoingFrame): boolean {
    if (!this.isReady()) return false;
    this.ws!.send(JSON.stringify(frame));
    return true;
  }

  /**
   * Adds a listener of a handler name; every listener of the name hears each frame, in the order they were added.
   * The answer removes it again.
   */
  on<K extends HandlerName>(name: K, callback: GatewayHandlers[K]): () => void {
    let set = this.listeners.get(name);
    if (!set) this.listeners.set(name, (set = new Set()));
    const listener = callback as (payload: never) => void;
    set.add(listener);
    return () => void set.delete(listener);
  }

  onDravon(listener: FamilyListener<"dravon">): () => void {
    return this.on("dravon", listener);
  }

  onParty(listener: FamilyListener<"party">): () => void {
    return this.on("party", listener);
  }

  /** A listener that throws does not keep the frame from the others; its error is thrown again on its own. */
  private emit<K extends HandlerName>(name: K, payload: Parameters<GatewayHandlers[K]>[0]): void {
    const set = this.listeners.get(name);
    if (!set) return;
    for (const listener of [...set]) {
      try {
        (listener as (p: typeof payload) => void)(payload);
      } catch (error) {
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  }

  private connect(): void {
    const token = this.getToken();
    if (this.stopped || !token) return;
    this.setStatus("connecting");
    let ws: GatewaySocket;
    try {
      ws = this.createSocket(this.url);
    } catch {
      // A socket that cannot even be made (a bad address, a refused scheme) is a failed connect like any other.
      this.setStatus("offline");
      this.scheduleReconnect();
      return;
    }
    this.ws = ws;
    // Events of a socket that was replaced or dropped by stop are ignored.
    ws.onopen = () => {
      if (ws === this.ws) ws.send(JSON.stringify({ t: "hello", d: { token, deviceId: DEVICE_ID } }));
    };
    ws.onmessage = (event) => {
      if (ws === this.ws) this.receive(event.data);
    };
    ws.onclose = () => {
      if (ws === this.ws) this.lost();
    };
  }

  /** The current socket is gone: offline at once, and a reconnect unless stopped. */
  private lost(): void {
    this.ws = null;
    this.clearHeartbeat();
    this.setStatus("offline");
    if (!this.stopped) this.scheduleReconnect();
  }

  private receive(data: unknown): void {
    if (typeof data !== "string") return;
    let value: unknown;
    try {
      value = JSON.parse(data);
    } catch {
      return;
    }
    const frame = this.catalogue.parse(value) as IncomingFrame | null;
    if (frame) this.dispatch(frame);
  }

  private dispatch(frame: IncomingFrame): void {
    if (frame.t === "ready") {
      const ready = frame.d as ReadyPayload;
      this.attempts = 0;
      this.setStatus("connected");
      this.startHeartbeat(ready.heartbeatIntervalMs);
      this.emit("ready", ready);
    } else if (frame.t === "pong") {
      this.rtt = Math.max(1, Date.now() - (frame.d as { t: number }).t);
      this.clearPongTimer();
    } else if (frame.t in handlerOf) {
      this.emit(handlerOf[frame.t as RoutedType], frame.d as never);
    } else {
      // The catalogue checked the frame against its family's schema.
      const family = this.catalogue.familyOf(frame.t);
      if (family) this.emit(family, frame as FamilyFrame<typeof family>);
    }
  }

  private scheduleReconnect(): void {
    this.cancelReconnect();
    const base = Math.min(RECONNECT_MAX_MS, RECONNECT_FIRST_MS * 2 ** this.attempts);
    this.attempts++;
    const delay = base * (0.85 + 0.3 * this.random());
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      this.connect();
    }, delay);
  }

  private cancelReconnect(): void {
    if (this.reconnectTimer !== null) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  /** On "online" and "focus": skip the back-off wait when no socket is open or on its way. */
  /**
   * The network is known to be back (the call's own connection came back): the client connects at once. A socket
   * still connecting is given up too, as it may hang on the path that was lost; an open one is kept.
   */
  retryNow(): void {
    if (this.stopped || this.ws?.readyState === OPEN) return;
    const stale = this.ws;
    this.ws = null;
    stale?.close();
    this.attempts = 0;
    this.cancelReconnect();
    this.connect();
  }

  private wakeUp(): void {
    if (this.stopped || (this.ws && this.ws.readyState !== CLOSED)) return;
    this.attempts = 0;
    this.cancelReconnect();
    this.connect();
  }

  /** An interval the timers cannot take (0, negative, past 2^31 − 1) would ping all the time. */
  private heartbeatInterval(asked: number): number {
    const interval = Math.min(HEARTBEAT_MAX_MS, Math.max(HEARTBEAT_MIN_MS, asked));
    if (interval !== asked && !this.badIntervalLogged) {
      this.badIntervalLogged = true;
      this.warn("heartbeat interval out of range", { asked, used: interval });
    }
    return interval;
  }

  private startHeartbeat(asked: number): void {
    this.clearHeartbeat();
    const intervalMs = this.heartbeatInterval(asked);
    const tick = () => {
      const ws = this.ws;
      if (!ws || ws.readyState !== OPEN) return;
      ws.send(JSON.stringify({ t: "ping", d: { t: Date.now() } }));
      // The deadline runs from the oldest unanswered ping, so a short interval cannot keep pushing it away.
      // No answer: the socket is dropped and counts as gone now, not when its close event finally comes.
      this.pongTimer ??= setTimeout(() => {
        this.pongTimer = null;
        if (ws !== this.ws) return;
        this.lost();
        ws.close();
      }, PONG_TIMEOUT_MS);
    };
    tick();
    this.heartbeatTimer = setInterval(tick, intervalMs);
  }

  private clearPongTimer(): void {
    if (this.pongTimer !== null) clearTimeout(this.pongTimer);
    this.pongTimer = null;
  }

  private clearHeartbeat(): void {
    if (this.heartbeatTimer !== null) clearInterval(this.heartbeatTimer);
    this.heartbeatTimer = null;
    this.clearPongTimer();
  }

  private setStatus(status: GatewayStatus): void {
    if (status === this.currentStatus) return;
    this.currentStatus = status;
    this.emit("status", status);
  }
}
