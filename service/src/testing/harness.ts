// Drives a running service the way the client does, over HTTP and the gateway, checking what comes back against the
// client's own schemas.
import { createHash, createHmac } from "node:crypto";
import { WebSocket } from "ws";
import { newId } from "../ids.ts";
import type { GameServerFrame } from "../game/game-schemas.ts";
import { Server, serverMessages, type ServerMessage as CoreServerMessage } from "../schemas.ts";

/** Every frame the service sends, the game's included. */
type ServerMessage = CoreServerMessage | GameServerFrame;
import { startService, type RunningService, type ServiceOptions } from "../server.ts";

/**
 * The authorization of a media server webhook, as LiveKit signs one: a token of the key pair carrying the body's
 * SHA-256. `signedBody` differs from the body posted to forge a signature that does not fit it.
 */
export function webhookAuthorization(
  key: { apiKey: string; apiSecret: string },
  signedBody: string,
  nowS = Math.floor(Date.now() / 1000),
): string {
  const part = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");
  const sha256 = createHash("sha256").update(signedBody).digest("base64");
  const unsigned = `${part({ alg: "HS256", typ: "JWT" })}.${part({ iss: key.apiKey, nbf: nowS, exp: nowS + 300, sha256 })}`;
  return `${unsigned}.${createHmac("sha256", key.apiSecret).update(unsigned).digest("base64url")}`;
}

export interface Reply {
  status: number;
  headers: Headers;
  json: unknown;
}

export class TestService {
  private constructor(
    readonly running: RunningService,
    readonly logs: string[],
  ) {}

  static async start(options: Partial<ServiceOptions> = {}): Promise<TestService> {
    const logs: string[] = [];
    const running = await startService({
      databasePath: ":memory:",
      port: 0,
      testMode: true,
      log: (line) => logs.push(line),
      ...options,
    });
    return new TestService(running, logs);
  }

  get base(): string {
    return `http://127.0.0.1:${this.running.port}`;
  }

  close(): Promise<void> {
    return this.running.close();
  }

  /** Posts what the media server tells of one participant, signed with the key pair. */
  mediaEvent(
    key: { apiKey: string; apiSecret: string },
    event: string,
    roomId: string,
    identity: string,
  ): Promise<Reply> {
    const body = JSON.stringify({ event, room: { name: roomId }, participant: { identity } });
    return this.request("POST", "/media/webhook", {
      body,
      headers: { "content-type": "application/webhook+json", authorization: webhookAuthorization(key, body) },
    });
  }

  async request(
    method: string,
    path: string,
    options: {
      token?: string;
      body?: unknown;
      headers?: Record<string, string>;
    } = {},
  ): Promise<Reply> {
    const headers: Record<string, string> = { ...options.headers };
    if (options.body !== undefined) headers["content-type"] ??= "application/json";
    if (options.token) headers.authorization = `Bearer ${options.token}`;
    const res = await fetch(this.base + path, {
      method,
      headers,
      body:
        options.body === undefined
          ? undefined
          : typeof options.body === "string"
            ? options.body
            : JSON.stringify(options.body),
    });
    const text = await res.text();
    let json: unknown = undefined;
    try {
      json = text === "" ? undefined : JSON.parse(text);
    } catch {
      json = text;
    }
    return { status: res.status, headers: res.headers, json };
  }

  /** The error code of a refused request, or "ok". */
  static codeOf(reply: Reply): string {
    if (reply.status < 400) return "ok";
    return (reply.json as { error?: { code?: string } } | undefined)?.error?.code ?? `http_${reply.status}`;
  }

  async outbox(to: string): Promise<{ purpose: string; link: string; body: string }[]> {
    const reply = await this.request("GET", `/test/outbox?to=${encodeURIComponent(to)}`);
    return (reply.json as { mails: { purpose: string; link: string; body: string }[] }).mails;
  }

  /** Sign-up, the verification link from the outbox, sign-in: the token of a ready account. */
  async register(
    username: string,
    password = "senha-boa-123",
  ): Promise<{ token: string; userId: string; email: string }> {
    const email = `${username}@exemplo.com.br`;
    const signUp = await this.request("POST", "/api/auth/sign-up/email", {
      body: { name: username, email, password },
    });
    if (signUp.status !== 200) throw new Error(`sign-up failed: ${JSON.stringify(signUp.json)}`);
    const mail = (await this.outbox(email)).find((m) => m.purpose === "verify");
    if (!mail) throw new Error("no verification mail");
    const opened = await fetch(mail.link);
    if (opened.status !== 200) throw new Error(`verification failed: ${opened.status}`);
    return { ...(await this.signIn(email, password)), email };
  }

  async signIn(email: string, password: string): Promise<{ token: string; userId: string }> {
    const reply = await this.request("POST", "/api/auth/sign-in/email", {
      body: { email, password },
    });
    const token = reply.headers.get("set-auth-token");
    if (reply.status !== 200 || !token) throw new Error(`sign-in failed: ${JSON.stringify(reply.json)}`);
    return { token, userId: (reply.json as { user: { id: string } }).user.id };
  }

  /**
   * Accounts made straight in the store, each with a token, for tests about what signed-in people do: signing up
   * costs real password hashing, which the account tests already pay for.
   */
  quickUsers<const N extends string>(...usernames: N[]): Record<N, { token: string; userId: string }> {
    const ctx = this.running.context;
    const out = {} as Record<N, { token: string; userId: string }>;
    for (const username of usernames) {
      const account = ctx.users.create({
        id: newId(),
        email: `${username}@exemplo.com.br`,
        username,
        name: username,
        passwordHash: null,
        emailVerified: true,
        guest: false,
      });
      out[username] = { token: ctx.sessions.issue(account.id), userId: account.id };
    }
    return out;
  }

  /** A request whose answer must pass a client schema; anything else fails the test with the answer. */
  async expectRecord<T>(
    schema: { parse(value: unknown): T },
    method: string,
    path: string,
    options: { token?: string; body?: unknown; headers?: Record<string, string> } = {},
  ): Promise<T> {
    const reply = await this.request(method, path, options);
    if (reply.status !== 200)
      throw new Error(`${method} ${path}: ${reply.status} ${JSON.stringify(reply.json)}`);
    return schema.parse(reply.json);
  }

  /** A seeded server as the client's record. */
  async seedServerRecord(body: Record<string, unknown>): Promise<Server> {
    const reply = await this.request("POST", "/test/seed", {
      body: { servers: [{ name: "Turma", ...body }] },
    });
    if (reply.status !== 200) throw new Error(`seed failed: ${JSON.stringify(reply.json)}`);
    return Server.parse((reply.json as { servers: unknown[] }).servers[0]);
  }

  async seedServer(owner: string, members: string[], extra: Record<string, unknown> = {}) {
    const reply = await this.request("POST", "/test/seed", {
      body: { servers: [{ name: "Turma", owner, members, ...extra }] },
    });
    if (reply.status !== 200) throw new Error(`seed failed: ${JSON.stringify(reply.json)}`);
    const server = (
      reply.json as {
        servers: {
          id: string;
          inviteCode: string;
          textChannels: { id: string }[];
        }[];
      }
    ).servers[0]!;
    return {
      serverId: server.id,
      inviteCode: server.inviteCode,
      channelId: server.textChannels[0]!.id,
    };
  }

  async connect(token: string, deviceId?: string): Promise<TestSocket> {
    const socket = new TestSocket(`ws://127.0.0.1:${this.running.port}/gateway`);
    await socket.opened;
    socket.sendFrame({
      t: "hello",
      d: deviceId ? { token, deviceId } : { token },
    });
    await socket.next("ready");
    return socket;
  }
}

type FrameOf<T extends ServerMessage["t"]> = Extract<ServerMessage, { t: T }>;

/** A gateway socket that keeps every frame it receives; each one must pass the client's frame catalogue. */
export class TestSocket {
  readonly ws: WebSocket;
  readonly frames: ServerMessage[] = [];
  /** Frames the client would have dropped. */
  readonly invalid: string[] = [];
  readonly opened: Promise<void>;
  readonly closed: Promise<{ code: number }>;
  private readonly consumed = new Set<number>();
  private waiters: (() => void)[] = [];

  constructor(url: string, origin?: string) {
    this.ws = new WebSocket(url, origin ? { origin } : {});
    this.opened = new Promise((resolve, reject) => {
      this.ws.once("open", () => resolve());
      this.ws.once("error", reject);
    });
    this.closed = new Promise((resolve) => this.ws.once("close", (code) => resolve({ code })));
    this.ws.on("message", (data) => {
      const text = data.toString();
      let frame: ServerMessage | null = null;
      try {
        frame = serverMessages.parse(JSON.parse(text)) as ServerMessage | null;
      } catch {
        // Not JSON: the client drops it like any other invalid frame.
      }
      if (frame) this.frames.push(frame);
      else this.invalid.push(text);
      for (const wake of this.waiters.splice(0)) wake();
    });
  }

  sendFrame(frame: unknown): void {
    this.ws.send(typeof frame === "string" ? frame : JSON.stringify(frame));
  }

  /** The first frame of that type not taken yet; frames of other types stay for later calls. */
  async next<T extends ServerMessage["t"]>(
    t: T,
    match: (d: FrameOf<T>["d"]) => boolean = () => true,
    timeoutMs = 15_000,
  ): Promise<FrameOf<T>["d"]> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      for (let i = 0; i < this.frames.length; i++) {
        const frame = this.frames[i]!;
        if (!this.consumed.has(i) && frame.t === t && match(frame.d as FrameOf<T>["d"])) {
          this.consumed.add(i);
          return frame.d as FrameOf<T>["d"];
        }
      }
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`no ${t} frame; got ${this.frames.map((f) => f.t).join(", ")}`);
      await new Promise<void>((resolve) => {
        const timer = setTimeout(resolve, left);
        this.waiters.push(() => {
          clearTimeout(timer);
          resolve();
        });
      });
    }
  }

  /**
   * A round trip on this socket: the service handles one socket's frames in order, so everything sent before has been
   * handled, and everything it sent before the pong has arrived.
   */
  async sync(): Promise<void> {
    const t = Math.random();
    this.sendFrame({ t: "ping", d: { t } });
    await this.next("pong", (d) => d.t === t);
  }

  /** Types of the frames not taken yet, once the service has had time to send them. */
  async untakenTypes(settleMs = 100): Promise<string[]> {
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    return this.frames.filter((_, i) => !this.consumed.has(i)).map((frame) => frame.t);
  }

  close(): Promise<{ code: number }> {
    this.ws.close();
    return this.closed;
  }
}
