import { networkInterfaces } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { keySourceFromEnv } from "./auth.ts";
import { startMediaServer } from "./server.ts";

const here = dirname(fileURLToPath(import.meta.url));

/** The address media runs on: the one given, or this machine's first IPv4 address that is not loopback. */
function iceAddress(): string {
  const given = process.env.MURVELA_MEDIA_ICE_ADDRESS?.trim();
  const addresses = Object.values(networkInterfaces())
    .flat()
    .filter((address) => address !== undefined && address.family === "IPv4");
  if (given) {
    if (!addresses.some((address) => address!.address === given)) {
      console.error(`media server: MURVELA_MEDIA_ICE_ADDRESS ${given} is not an address of this machine`);
      process.exit(1);
    }
    return given;
  }
  // Browsers gather no loopback candidates, so a loopback address is the last resort.
  return addresses.find((address) => !address!.internal)?.address ?? "127.0.0.1";
}

const port = Number(process.env.MURVELA_MEDIA_PORT ?? 7880);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(
    `media server: MURVELA_MEDIA_PORT must be a port number, not "${process.env.MURVELA_MEDIA_PORT}"`,
  );
  process.exit(1);
}
const seconds = (name: string, fallback: number) => {
  // Whole seconds: the join response carries them as integers.
  const value = Math.ceil(Number(process.env[name] ?? fallback));
  return Number.isFinite(value) && value > 0 ? value : fallback;
};

const server = await startMediaServer({
  host: process.env.MURVELA_MEDIA_HOST?.trim() || "127.0.0.1",
  port,
  iceAddress: iceAddress(),
  keys: keySourceFromEnv(process.env, join(here, "..", "..", "service", ".data")),
  revocationsFile: join(
    process.env.MURVELA_MEDIA_DATA ?? join(here, "..", ".data"),
    "revocations.json",
  ),
  testMode: process.argv.includes("--test-mode"),
  allowedOrigins: (process.env.MURVELA_SERVICE_ORIGINS ?? "")
    .split(",")
    .map((origin) => origin.trim())
    .filter((origin) => origin !== ""),
  pingIntervalS: seconds("MURVELA_MEDIA_PING_INTERVAL", 5),
  pingTimeoutS: seconds("MURVELA_MEDIA_PING_TIMEOUT", 15),
  tokenRefreshS: seconds("MURVELA_MEDIA_TOKEN_REFRESH", 300),
  webhookUrl: process.env.MURVELA_MEDIA_WEBHOOK_URL?.trim() || undefined,
}).catch((error: unknown) => {
  console.error(`media server: cannot start: ${error instanceof Error ? error.message : String(error)}`);
  process.exit(1);
});
console.log(
  `media server listening on ws://${process.env.MURVELA_MEDIA_HOST?.trim() || "127.0.0.1"}:${server.port}`,
);

for (const signal of ["SIGINT", "SIGTERM"] as const) {
  process.on(signal, () => void server.close().then(() => process.exit(0)));
}
