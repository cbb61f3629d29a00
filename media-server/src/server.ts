import {
  createServer,
  type IncomingMessage,
  type Server,
  type ServerResponse,
} from "node:http";
import type { AddressInfo, Socket } from "node:net";
import { randomBytes } from "node:crypto";
import { DisconnectReason } from "@livekit/protocol";
import { WebSocketServer } from "ws";
import {
  isAllowedOrigin,
  kAppOrigins,
  type CorsPolicy,
} from "../../service/src/http/cors.ts";
import {
  refreshedToken,
  TokenError,
  verifyToken,
  type KeySource,
} from "./auth.ts";
import { Participant, type SessionSettings } from "./participant.ts";
import { readJson } from "./request-body.ts";
import { Revocations } from "./revocations.ts";
import { Rooms } from "./room.ts";
import { handleRoomService, kRoomServicePrefix } from "./room-service.ts";
import { startStunResponder } from "./stun.ts";
import { webhookSender } from "./webhooks.ts";

export interface ServerOptions {
  host: string;
  port: number;
  /** The one IPv4 address media (ICE) runs on. */
  iceAddress: string;
  keys: KeySource;
  /** Where the removals the server API made are kept across restarts; without one, in memory only. */
  revocationsFile?: string;
  testMode: boolean;
  allowedOrigins?: readonly string[];
  pingIntervalS?: number;
  pingTimeoutS?: number;
  /** How often a connected client gets a fresh token for its reconnects, in seconds. */
  tokenRefreshS?: number;
  log?: (line: string) => void;
  /** Where the application hears who joins and leaves a room, as LiveKit's webhooks tell it. */
  webhookUrl?: string;
}

export interface MediaServer {
  port: number;
  rooms: Rooms<Participant>;
  close(): Promise<void>;
}

// Like LiveKit: a fresh token every five minutes, each valid for ten.
const kTokenRefreshS = 5 * 60;

// Signalling frames are small; an offer with many sections is a few tens of kilobytes.
const kMaxFrameBytes = 1 << 20;

function plain(res: ServerResponse, status: number, text: string): void {
  res.writeHead(status, { "content-type": "text/plain; charset=utf-8" });
  res.end(text);
}

function refuseUpgrade(socket: Socket, status: number, text: string): void {
  const statusText =
    status === 401
      ? "Unauthorized"
      : status === 404
        ? "Not Found"
        : "Bad Request";
  socket.end(
    `HTTP/1.1 ${status} ${statusText}\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: ${Buffer.byteLength(text)}\r\nConnection: close\r\n\r\n${text}`,
  );
}

const disconnectReason = (name: unknown): DisconnectReason | undefined => {
  if (typeof name !== "string" || !/^[A-Z_]+$/.test(name)) return undefined;
  const value = (DisconnectReason as unknown as Record<string, number>)[name];
  return typeof value === "number" ? value : undefined;
};

export async function startMediaServer(
  options: ServerOptions,
): Promise<MediaServer> {
  const log =
    options.log ?? ((line: string) => console.log(`media server: ${line}`));
  const stun = await startStunResponder();
  const webhooks = options.webhookUrl ? webhookSender(options.webhookUrl, options.keys, log) : undefined;
  const rooms = new Rooms<Participant>(webhooks);
  const revocations = new Revocations(options.revocationsFile, log);
  const tokenRefreshS = options.tokenRefreshS ?? kTokenRefreshS;
  const session: SessionSettings = {
    media: { iceAddress: options.iceAddress, stunPort: stun.port },
    pingIntervalS: options.pingIntervalS ?? 5,
    pingTimeoutS: options.pingTimeoutS ?? 15,
    tokenRefreshS,
    // Twice the refresh interval: a client always holds a token with time left.
    refreshToken: (grant) =>
      refreshedToken(options.keys, grant, 2 * tokenRefreshS),
    nodeId: `ND_${randomBytes(6).toString("base64url")}`,
    log,
  };
  const cors: CorsPolicy = {
    origins: [...kAppOrigins, ...(options.allowedOrigins ?? [])],
    loopback: options.testMode,
  };
  const sockets = new WebSocketServer({
    noServer: true,
    maxPayload: kMaxFrameBytes,
  });

  // Browsers put the token in the query; the native room client sends it as a bearer header.
  const tokenOf = (url: URL, req: IncomingMessage) => {
    const header = req.headers.authorization ?? "";
    const bearer = /^Bearer (\S+)$/i.exec(header);
    return url.searchParams.get("access_token") ?? bearer?.[1] ?? "";
  };

  const admitted = async (token: string) => {
    const grant = await verifyToken(options.keys, token);
    revocations.check(grant);
    return grant;
  };

  const server: Server = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://media");
    const origin = req.headers.origin;
    if (origin !== undefined && isAllowedOrigin(cors, origin)) {
      res.setHeader("Access-Control-Allow-Origin", origin);
      res.setHeader("Vary", "Origin");
    }
    if (req.method === "OPTIONS") {
      res.setHeader("Access-Control-Allow-Methods", "GET, OPTIONS");
      res.setHeader(
        "Access-Control-Allow-Headers",
        "Authorization, Content-Type",
      );
      res.writeHead(
        origin !== undefined && isAllowedOrigin(cors, origin) ? 204 : 403,
      );
      return void res.end();
    }
    if (url.pathname === "/rtc/validate" && req.method === "GET") {
      admitted(tokenOf(url, req)).then(
        () => plain(res, 200, "success"),
        (error: unknown) =>
          plain(
            res,
            401,
            error instanceof TokenError ? error.message : "token is not valid",
          ),
      );
      return;
    }
    if (url.pathname === "/" && req.method === "GET")
      return plain(res, 200, "OK");
    if (url.pathname.startsWith(kRoomServicePrefix)) {
      const method = url.pathname.slice(kRoomServicePrefix.length);
      void handleRoomService(
        { keys: options.keys, rooms, revocations, log },
        method,
        req,
        res,
      ).catch((error: unknown) => {
        log(`room service failed: ${(error as Error).message}`);
        if (!res.headersSent) plain(res, 500, "internal error");
      });
      return;
    }
    if (
      options.testMode &&
      url.pathname.startsWith("/test/") &&
      req.method === "POST"
    ) {
      void handleTestRoute(url.pathname, req, res);
      return;
    }
    plain(res, 404, "not found");
  });

  /** Ends a participant or a whole room from outside, as an operator of the real server could. */
  async function handleTestRoute(
    path: string,
    req: IncomingMessage,
    res: ServerResponse,
  ): Promise<void> {
    let body: { room?: unknown; identity?: unknown; reason?: unknown };
    try {
      body = (await readJson(req)) as typeof body;
    } catch (error) {
      return plain(res, 400, (error as Error).message);
    }
    const reason = disconnectReason(body.reason ?? "SERVER_SHUTDOWN");
    if (reason === undefined) return plain(res, 400, "unknown leave reason");
    const room =
      typeof body.room === "string" ? rooms.get(body.room) : undefined;
    if (!room) return plain(res, 404, "no such room");
    if (path === "/test/end-room") {
      room.close(reason, "room ended");
      return plain(res, 200, "ok");
    }
    if (path !== "/test/end-participant" && path !== "/test/cut-signal")
      return plain(res, 404, "not found");
    const participant =
      typeof body.identity === "string"
        ? room.participants.get(body.identity)
        : undefined;
    if (!participant) return plain(res, 404, "no such participant");
    if (path === "/test/cut-signal") participant.cutSignal();
    else participant.close(reason, "removed");
    plain(res, 200, "ok");
  }

  server.on("upgrade", (req: IncomingMessage, socket: Socket, head: Buffer) => {
    socket.on("error", () => {});
    const url = new URL(req.url ?? "/", "http://media");
    // Only the first protocol path: clients that try the newer single-connection one fall back to it.
    if (url.pathname !== "/rtc") return refuseUpgrade(socket, 404, "not found");
    if (url.searchParams.get("reconnect") === "1")
      return refuseUpgrade(socket, 400, "resuming a session is not supported");
    admitted(tokenOf(url, req)).then(
      (grant) => {
        sockets.handleUpgrade(req, socket, head, (ws) => {
          const room = rooms.getOrCreate(grant.room);
          const participant = new Participant(
            ws,
            grant,
            room,
            url.searchParams.get("auto_subscribe") !== "0",
            session,
          );
          room.add(participant);
          participant.start();
          log(`${grant.identity} joined ${grant.room}`);
        });
      },
      (error: unknown) =>
        refuseUpgrade(
          socket,
          401,
          error instanceof TokenError ? error.message : "token is not valid",
        ),
    );
  });

  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port, options.host, () => resolve());
  });
  return {
    port: (server.address() as AddressInfo).port,
    rooms,
    close: async () => {
      // A restart, as far as anyone can tell: the clients are asked back, and come back to the next server.
      webhooks?.stop();
      for (const room of rooms.all())
        room.close(DisconnectReason.SERVER_SHUTDOWN, "server shutting down", true);
      sockets.close();
      await new Promise<void>((resolve) => server.close(() => resolve()));
      server.closeAllConnections();
      await stun.close();
    },
  };
}
