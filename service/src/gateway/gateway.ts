import type { IncomingMessage, Server } from "node:http";
import type { Duplex } from "node:stream";
import { WebSocketServer, type RawData, type WebSocket } from "ws";
import type { Sessions } from "../auth/sessions.ts";
import { botReads, ensureBotConversation, hasMusicAccess, type BotPorts } from "../bot/bot.ts";
import { SendRefused, sendMessage, type ChatPorts } from "../chat.ts";
import { conversationFor } from "../conversations.ts";
import type { GameService } from "../game/game-service.ts";
import { isAllowedOrigin, type CorsPolicy } from "../http/cors.ts";
import type { GameClientFrame } from "../game/game-schemas.ts";
import { clientMessages, MESSAGE_MAX, type ClientMessage, type ReadyPayload } from "../schemas.ts";
import type { Blocks } from "../store/blocks.ts";
import type { Dms } from "../store/dms.ts";
import type { Friends } from "../store/friends.ts";
import type { GlobalChat } from "../store/global-chat.ts";
import type { ReadStates } from "../store/read-states.ts";
import type { Servers } from "../store/servers.ts";
import { userRecord, type Users } from "../store/users.ts";
import { joinRoom, leaveRoom, setVoiceState, visibleStates, VoiceRefused, watchStream, type VoicePorts } from "../voice/voice.ts";
import { kCloseUnauthorized, type Connection, type Hub } from "./hub.ts";
import type { Presence } from "./presence.ts";

export interface GatewayPorts extends BotPorts, ChatPorts, VoicePorts {
  users: Users;
  sessions: Sessions;
  servers: Servers;
  friends: Friends;
  blocks: Blocks;
  reads: ReadStates;
  dms: Dms;
  globalChat: GlobalChat;
  hub: Hub;
  presence: Presence;
  /** The game: players' records, and the rooms, parties and arenas in memory. */
  game: GameService;
  heartbeatIntervalMs: number;
  log: (line: string) => void;
}

const kHelloTimeoutMs = 10_000;
const kMaxFrameBytes = 64 * 1024;

/** Accepts sockets at "/gateway"; a socket counts for nothing until its `hello` names a live token. */
export function attachGateway(server: Server, ctx: GatewayPorts, cors: CorsPolicy): { close(): void } {
  const wss = new WebSocketServer({
    noServer: true,
    maxPayload: kMaxFrameBytes,
  });
  let stopping = false;

  server.on("upgrade", (req: IncomingMessage, socket: Duplex, head: Buffer) => {
    const path = new URL(req.url ?? "/", "http://127.0.0.1").pathname;
    const origin = req.headers.origin;
    if (path !== "/gateway" || (origin !== undefined && !isAllowedOrigin(cors, origin))) {
      socket.end("HTTP/1.1 403 Forbidden\r\n\r\n");
      return;
    }
    wss.handleUpgrade(req, socket, head, (ws) => accept(ctx, ws, () => stopping));
  });

  // Sockets that stopped pinging are closed, so a vanished device does not stay online.
  const sweep = setInterval(() => {
    const limit = Date.now() - 3 * ctx.heartbeatIntervalMs;
    for (const connection of ctx.hub.all()) if (connection.lastSeen < limit) connection.ws.terminate();
  }, ctx.heartbeatIntervalMs);
  sweep.unref();

  return {
    close() {
      stopping = true;
      clearInterval(sweep);
      for (const ws of wss.clients) ws.terminate();
      wss.close();
    },
  };
}

function accept(ctx: GatewayPorts, ws: WebSocket, stopping: () => boolean): void {
  let connection: Connection | undefined;
  const helloTimer = setTimeout(() => ws.close(kCloseUnauthorized, "no hello"), kHelloTimeoutMs);

  const refuse = (code: string, message: string, nonce?: string) =>
    ws.send(
      JSON.stringify({
        t: "error",
        d: nonce === undefined ? { code, message } : { code, message, nonce },
      }),
    );

  const receive = (raw: unknown) => {
    // The catalogue checked the payload against the schema of its `t`, so the frame has that type's shape.
    const frame = clientMessages.parse(raw) as ClientMessage | GameClientFrame | null;
    if (!frame) {
      refuse("invalid_frame", invalidFrameMessage(raw), nonceOf(raw));
      return;
    }
    if (connection) {
      handle(ctx, connection, frame, refuse);
      return;
    }
    if (frame.t !== "hello") {
      refuse("unauthorized", "Envie o hello primeiro.");
      ws.close(kCloseUnauthorized, "hello first");
      return;
    }
    clearTimeout(helloTimer);
    connection = hello(ctx, ws, frame.d);
    if (!connection) {
      refuse("unauthorized", "Sessão expirada. Entre de novo.");
      ws.close(kCloseUnauthorized, "unauthorized");
    }
  };

  ws.on("message", (data: RawData, isBinary: boolean) => {
    if (connection) connection.lastSeen = Date.now();
    const raw = isBinary ? undefined : parseJson(data.toString());
    try {
      receive(raw);
    } catch (error) {
      // A fault in one frame must not take the service down with it.
      ctx.log(`gateway frame failed: ${error instanceof Error ? error.message : String(error)}`);
      refuse("internal", "Algo deu errado.", nonceOf(raw));
    }
  });

  ws.on("close", () => {
    clearTimeout(helloTimer);
    const gone = connection;
    // While the service shuts down nobody is left to tell, and the database may already be closed.
    if (gone && !stopping()) {
      leaveRoom(ctx, gone);
      ctx.game.disconnected(gone);
      ctx.presence.change(gone.userId, () => ctx.hub.remove(gone));
    }
  });
  ws.on("error", () => ws.terminate());
}

function hello(
  ctx: GatewayPorts,
  ws: WebSocket,
  d: { token: string; deviceId?: string | undefined },
): Connection | undefined {
  const session = ctx.sessions.lookup(d.token);
  const account = session && ctx.users.byId(session.userId);
  if (!session || !account) return undefined;
  const connection: Connection = {
    ws,
    userId: account.id,
    tokenHash: session.tokenHash,
    deviceId: d.deviceId,
    status: "online",
    game: null,
    gameSetAt: 0,
    lastSeen: Date.now(),
  };
  ctx.presence.change(account.id, () => ctx.hub.add(connection));
  ensureBotConversation(ctx, account);
  const { presence, games } = ctx.presence.snapshotFor(account.id);
  const counts = ctx.reads.countsOf(account.id);
  const ready: ReadyPayload = {
    user: userRecord(account),
    servers: ctx.servers.recordsOf(account.id),
    presence,
    games,
    blocks: ctx.blocks.blockedBy(account.id),
    globalChat: ctx.globalChat.hasJoined(account.id),
    voiceStates: visibleStates(ctx, account.id),
    dms: ctx.dms.recordsOf(account.id),
    friends: ctx.friends.listsOf(account.id),
    unread: counts.unread,
    mentions: counts.mentions,
    musicAccess: hasMusicAccess(ctx, account.id),
    heartbeatIntervalMs: ctx.heartbeatIntervalMs,
  };
  ctx.hub.send(connection, { t: "ready", d: ready });
  return connection;
}

function handle(
  ctx: GatewayPorts,
  connection: Connection,
  frame: ClientMessage | GameClientFrame,
  refuse: (code: string, message: string, nonce?: string) => void,
): void {
  switch (frame.t) {
    case "ping":
      ctx.hub.send(connection, { t: "pong", d: { t: frame.d.t } });
      return;
    case "message:send":
      try {
        const message = sendMessage(ctx, connection, frame.d);
        const author = ctx.users.byId(connection.userId);
        if (author) botReads(ctx, author, message);
      } catch (error) {
        if (!(error instanceof SendRefused)) throw error;
        refuse(error.code, error.message, frame.d.nonce);
      }
      return;
    case "channel:read":
      if (conversationFor(ctx, frame.d.channelId, connection.userId)) {
        ctx.reads.markRead(connection.userId, frame.d.channelId);
      }
      return;
    case "presence:set":
      ctx.presence.change(connection.userId, () => {
        connection.status = frame.d.status;
      });
      return;
    case "game:set":
      ctx.presence.setGame(connection, frame.d.name);
      return;
    case "voice:join":
      try {
        joinRoom(ctx, connection, frame.d.roomId);
      } catch (error) {
        if (!(error instanceof VoiceRefused)) throw error;
        refuse(error.code, error.message);
      }
      return;
    case "voice:leave":
      leaveRoom(ctx, connection);
      return;
    case "voice:state":
      setVoiceState(ctx, connection, frame.d);
      return;
    case "stream:watch":
      watchStream(ctx, connection, frame.d.sharerId, frame.d.watching);
      return;
    default:
      if (frame.t !== "hello") ctx.game.handle(connection, frame as GameClientFrame);
      return;
  }
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** What the sender of a refused frame is told; a send's text gets a reason the user can act on. */
function invalidFrameMessage(raw: unknown): string {
  const frame = raw as { t?: unknown; d?: { content?: unknown } } | null | undefined;
  const content = frame?.t === "message:send" ? frame.d?.content : undefined;
  if (typeof content === "string") {
    if (content.trim() === "") return "A mensagem está vazia.";
    if (content.trim().length > MESSAGE_MAX)
      return `A mensagem pode ter no máximo ${MESSAGE_MAX} caracteres.`;
  }
  return "Mensagem inválida.";
}

/** The nonce of a send that failed validation, so the client can tell which pending copy was refused. */
function nonceOf(raw: unknown): string | undefined {
  if (typeof raw !== "object" || raw === null) return undefined;
  const d = (raw as { d?: unknown }).d;
  if (typeof d !== "object" || d === null) return undefined;
  const nonce = (d as { nonce?: unknown }).nonce;
  return typeof nonce === "string" && nonce.length > 0 && nonce.length <= 64 ? nonce : undefined;
}
