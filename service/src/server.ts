import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import Database from "better-sqlite3";

export interface ServiceOptions {
  /** Where the SQLite file lives; ":memory:" keeps everything in this process. */
  databasePath: string;
  port: number;
  testMode: boolean;
}

export interface RunningService {
  server: Server;
  db: Database.Database;
  port: number;
  close(): Promise<void>;
}

function sendJson(res: ServerResponse, status: number, body: unknown): void {
  res.writeHead(status, { "content-type": "application/json; charset=utf-8" });
  res.end(JSON.stringify(body));
}

function route(req: IncomingMessage, res: ServerResponse): void {
  if (req.method === "GET" && req.url === "/health") {
    sendJson(res, 200, { ok: true });
    return;
  }
  sendJson(res, 404, { code: "not_found", message: "Rota não encontrada." });
}

export async function startService(options: ServiceOptions): Promise<RunningService> {
  const db = new Database(options.databasePath);
  db.pragma("journal_mode = WAL");
  const server = createServer(route);
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port, "127.0.0.1", () => resolve());
  });
  const port = (server.address() as AddressInfo).port;
  return {
    server,
    db,
    port,
    close: () =>
      new Promise<void>((resolve) => {
        server.close(() => {
          db.close();
          resolve();
        });
      }),
  };
}
