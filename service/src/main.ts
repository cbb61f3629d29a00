import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startService } from "./server.ts";
import { roomTokenSettings } from "./voice/room-tokens.ts";

const dataDir = process.env.MURVELA_SERVICE_DATA ?? join(process.cwd(), ".data");
mkdirSync(dataDir, { recursive: true });

// Origins beyond the app's own, for a front end served from somewhere else during development.
const extraOrigins = (process.env.MURVELA_SERVICE_ORIGINS ?? "")
  .split(",")
  .map((origin) => origin.trim())
  .filter((origin) => origin !== "");

// Accounts (usernames or e-mails) that are the service's staff: they command the bot in their conversation with it.
const staff = (process.env.MURVELA_STAFF ?? "").split(",").filter((name) => name.trim() !== "");

const port = Number(process.env.MURVELA_SERVICE_PORT ?? 8787);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(
    `murvela service: MURVELA_SERVICE_PORT must be a port number, not "${process.env.MURVELA_SERVICE_PORT}"`,
  );
  process.exit(1);
}

const service = await startService({
  databasePath: join(dataDir, "murvela.sqlite"),
  port,
  testMode: process.argv.includes("--test-mode"),
  allowedOrigins: extraOrigins,
  staff,
  outboxFolder: join(dataDir, "outbox"),
  uploadsFolder: join(dataDir, "uploads"),
  supportLogsFolder: join(dataDir, "support-logs"),
  roomTokens: roomTokenSettings(dataDir),
}).catch((error: unknown) => {
  console.error(`murvela service: cannot start: ${error instanceof Error ? error.message : String(error)}`);
  process.exit(1);
});
console.log(`murvela service listening on http://127.0.0.1:${service.port}`);

const stop = () => void service.close().then(() => process.exit(0));
for (const signal of ["SIGINT", "SIGTERM"] as const) process.on(signal, stop);

// A process that starts the service for itself holds its stdin open: the pipe closes however that process ends,
// even killed outright, and the service goes with it rather than keeping the port.
if (process.argv.includes("--exit-with-stdin")) {
  process.stdin.on("end", stop);
  process.stdin.resume();
}
