import { mkdtempSync, rmSync } from "node:fs";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { AddressInfo } from "node:net";
import type Database from "better-sqlite3";
import { addAuthRoutes } from "./auth/routes.ts";
import { createContext, type Context } from "./context.ts";
import { openDatabase } from "./db/schema.ts";
import { attachGateway } from "./gateway/gateway.ts";
import { applyCors, kAppOrigins, type CorsPolicy } from "./http/cors.ts";
import { HttpError } from "./http/errors.ts";
import { ApiRequest, Router, type Answer } from "./http/router.ts";
import { addAccountRoutes } from "./routes/account.ts";
import { addDmRoutes } from "./routes/dms.ts";
import { addMessageRoutes } from "./routes/messages.ts";
import { addFriendRoutes } from "./routes/friends.ts";
import { addLayoutRoutes } from "./routes/layout.ts";
import { addMediaRoutes } from "./routes/media.ts";
import { addMediaEventRoutes } from "./routes/media-events.ts";
import { addModerationRoutes } from "./routes/moderation.ts";
import { addProfileRoutes } from "./routes/profiles.ts";
import { addQuestRoutes } from "./routes/quests.ts";
import { addRoleRoutes } from "./routes/roles.ts";
import { addRoomRoutes } from "./routes/rooms.ts";
import { addServerRoutes } from "./routes/servers.ts";
import { addGameRoutes } from "./game/routes.ts";
import { addGameTestRoutes } from "./game/test-routes.ts";
import { addGifRoutes } from "./gifs/routes.ts";
import { addSupportRoutes } from "./routes/support.ts";
import { addTestRoutes, Faults } from "./test-control.ts";
import type { RetryTimes } from "./voice/media-rooms.ts";
import { ephemeralRoomTokenSettings, type RoomTokenSettings } from "./voice/room-tokens.ts";

export interface ServiceOptions {
  /** Where the SQLite file lives; ":memory:" keeps everything in this process. */
  databasePath: string;
  port: number;
  testMode: boolean;
  /** Origins allowed to call besides the app's own; loopback http origins are added in test mode. */
  allowedOrigins?: readonly string[];
  /** A folder where each outgoing mail is also written as a text file. */
  outboxFolder?: string;
  /** Where uploaded files are kept; without one, a temporary folder that goes when the service closes. */
  uploadsFolder?: string;
  /** Where log exports sent to support are kept; without one, a temporary folder like the uploads'. */
  supportLogsFolder?: string;
  /** The media server and the key its room tokens are signed with; without them, a key for this process only. */
  roomTokens?: RoomTokenSettings;
  /** How soon a removal the media server did not take is sent again. */
  mediaRetry?: RetryTimes;
  heartbeatIntervalMs?: number;
  /** Usernames or e-mails of accounts that are the service's staff. */
  staff?: readonly string[];
  log?: (line: string) => void;
}

export interface RunningService {
  server: Server;
  db: Database.Database;
  context: Context;
  port: number;
  close(): Promise<void>;
}

function writeAnswer(res: ServerResponse, answer: Answer): void {
  const headers: Record<string, string> = { ...answer.headers };
  let body: string | undefined;
  if (answer.html !== undefined) {
    headers["content-type"] = "text/html; charset=utf-8";
    body = answer.html;
  } else if (answer.bytes !== undefined) {
    res.writeHead(answer.status ?? 200, headers);
    res.end(answer.bytes);
    return;
  } else if (answer.json !== undefined) {
    headers["content-type"] = "application/json; charset=utf-8";
    body = JSON.stringify(answer.json);
  }
  res.writeHead(answer.status ?? (body === undefined ? 204 : 200), headers);
  res.end(body);
}

function errorAnswer(error: HttpError): Answer {
  return {
    status: error.status,
    json: { error: { code: error.code, message: error.message } },
  };
}

export async function startService(options: ServiceOptions): Promise<RunningService> {
  const log = options.log ?? ((line: string) => console.log(line));
  const db = openDatabase(options.databasePath);
  const needsScratch = options.uploadsFolder === undefined || options.supportLogsFolder === undefined;
  const scratch = needsScratch ? mkdtempSync(join(tmpdir(), "murvela-uploads-")) : undefined;
  const removeScratch = () => scratch && rmSync(scratch, { recursive: true, force: true });
  let port = 0;
  const ctx = createContext({
    db,
    outboxFolder: options.outboxFolder,
    uploadsFolder: options.uploadsFolder ?? join(scratch!, "uploads"),
    supportLogsFolder: options.supportLogsFolder ?? join(scratch!, "support-logs"),
    roomTokens: options.roomTokens ?? ephemeralRoomTokenSettings(),
    mediaRetry: options.mediaRetry,
    publicUrl: () => `http://127.0.0.1:${port}`,
    staffNames: options.staff,
    heartbeatIntervalMs: options.heartbeatIntervalMs ?? 30_000,
    log,
  });
  const cors: CorsPolicy = {
    origins: [...kAppOrigins, ...(options.allowedOrigins ?? [])],
    loopback: options.testMode,
  };
  const faults = new Faults();

  const router = new Router();
  router.get("/health", () => ({ json: { ok: true } }));
  // A program built for this service looks for updates here; there never is one.
  router.get("/updates/latest.json", () => ({ status: 204 }));
  addAuthRoutes(router, ctx);
  addAccountRoutes(router, ctx);
  addMessageRoutes(router, ctx);
  addDmRoutes(router, ctx);
  addServerRoutes(router, ctx);
  addLayoutRoutes(router, ctx);
  addRoleRoutes(router, ctx);
  addModerationRoutes(router, ctx);
  addFriendRoutes(router, ctx);
  addQuestRoutes(router, ctx);
  addProfileRoutes(router, ctx);
  addMediaRoutes(router, ctx);
  addGifRoutes(router, ctx);
  addRoomRoutes(router, ctx);
  addMediaEventRoutes(router, ctx);
  addSupportRoutes(router, ctx);
  addGameRoutes(router, ctx, ctx.game);
  if (options.testMode) {
    addTestRoutes(router, ctx, faults);
    addGameTestRoutes(router, ctx);
  }

  const handle = async (req: IncomingMessage, res: ServerResponse): Promise<void> => {
    if (applyCors(cors, req, res)) return;
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    const method = req.method ?? "GET";
    let answer: Answer;
    try {
      const fault = options.testMode ? faults.take(method, url.pathname) : undefined;
      if (fault?.delayMs) await new Promise((resolve) => setTimeout(resolve, fault.delayMs));
      if (fault?.fail) throw new HttpError(fault.fail.status, fault.fail.code, fault.fail.message);
      const match = router.match(method, url.pathname);
      if (match === "no-path") throw new HttpError(404, "not_found", "Rota não encontrada.");
      if (match === "no-method")
        throw new HttpError(405, "method_not_allowed", "Método não aceito nesta rota.");
      answer = await match.handler(new ApiRequest(req, match.params));
    } catch (error) {
      if (error instanceof HttpError) {
        answer = errorAnswer(error);
      } else {
        log(
          `request ${method} ${url.pathname} failed: ${error instanceof Error ? error.message : String(error)}`,
        );
        answer = errorAnswer(new HttpError(500, "internal", "Algo deu errado."));
      }
    }
    if (!res.headersSent) writeAnswer(res, answer);
  };

  const server = createServer((req, res) => void handle(req, res));
  const gateway = attachGateway(server, ctx, cors);
  try {
    await new Promise<void>((resolve, reject) => {
      server.once("error", reject);
      server.listen(options.port, "127.0.0.1", () => resolve());
    });
  } catch (error) {
    gateway.close();
    db.close();
    removeScratch();
    throw error;
  }
  port = (server.address() as AddressInfo).port;
  // Removals an earlier run could not hand to the media server.
  void ctx.media.retryPending();
  return {
    server,
    db,
    context: ctx,
    port,
    close: () =>
      new Promise<void>((resolve) => {
        ctx.game.close();
        ctx.media.close();
        gateway.close();
        server.closeAllConnections();
        server.close(() => {
          db.close();
          removeScratch();
          resolve();
        });
      }),
  };
}
