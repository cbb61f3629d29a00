// @vitest-environment happy-dom
// @vitest-environment-options {"url": "http://127.0.0.1:5173/"}
// The gateway client with the page's own WebSocket against the local service, stopped and started again under it.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { request } from "node:http";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { GatewayClient, type GatewayStatus } from "./gateway-client.ts";
import type { ReadyPayload } from "./gateway-messages.ts";

const serviceDir = resolve(__dirname, "../../service");
let dataDir: string;
let port: number;
let service: ChildProcess | null = null;

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once("error", fail);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => done(port));
    });
  });
}

function startService(): Promise<void> {
  const child = spawn(join(serviceDir, "node_modules/.bin/tsx"), ["src/main.ts", "--test-mode"], {
    cwd: serviceDir,
    env: { ...process.env, MURVELA_SERVICE_PORT: String(port), MURVELA_SERVICE_DATA: dataDir },
    stdio: ["ignore", "pipe", "inherit"],
  });
  service = child;
  return new Promise((done, fail) => {
    child.once("exit", (code) => fail(new Error(`service exited with ${code}`)));
    child.stdout!.on("data", (chunk: Buffer) => {
      if (chunk.toString().includes("listening")) done();
    });
  });
}

function stopService(): Promise<void> {
  const child = service;
  service = null;
  if (!child || child.exitCode !== null) return Promise.resolve();
  return new Promise((done) => {
    child.once("exit", () => done());
    child.kill("SIGTERM");
  });
}

/** A plain request outside the page, so the test sets up its account the way an operator would. */
function post(path: string, body: unknown): Promise<{ status: number; token: string | undefined }> {
  return new Promise((done, fail) => {
    const req = request(
      { host: "127.0.0.1", port, path, method: "POST", headers: { "content-type": "application/json" } },
      (res) => {
        res.resume();
        res.on("end", () =>
          done({ status: res.statusCode ?? 0, token: res.headers["set-auth-token"] as string }),
        );
      },
    );
    req.on("error", fail);
    req.end(JSON.stringify(body));
  });
}

function waitUntil(what: string, test: () => boolean, timeoutMs = 15_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  return new Promise((done, fail) => {
    const check = () => {
      if (test()) return done();
      if (Date.now() > deadline) return fail(new Error(`timed out waiting for ${what}`));
      setTimeout(check, 20);
    };
    check();
  });
}

beforeAll(async () => {
  dataDir = mkdtempSync(join(tmpdir(), "murvela-gateway-"));
  port = await freePort();
  await startService();
}, 30_000);

afterAll(async () => {
  await stopService();
  rmSync(dataDir, { recursive: true, force: true });
});

it("connects, gets ready and reconnects by itself after the service restarts", async () => {
  const account = { email: "ana@exemplo.com.br", password: "senha-boa-123", username: "ana", name: "Ana" };
  expect((await post("/test/seed", { users: [account] })).status).toBe(200);
  const { token } = await post("/api/auth/sign-in/email", {
    email: account.email,
    password: account.password,
  });
  expect(token).toBeTruthy();

  const client = new GatewayClient({
    url: `ws://127.0.0.1:${port}/gateway`,
    getToken: () => token!,
    random: () => 0,
  });
  const statuses: GatewayStatus[] = [];
  const readies: ReadyPayload[] = [];
  client.on("status", (status) => statuses.push(status));
  client.on("ready", (ready) => readies.push(ready));
  client.start();
  try {
    await waitUntil("ready", () => readies.length === 1);
    expect(readies[0].user.name).toBe("Ana");
    expect(client.isReady()).toBe(true);
    await waitUntil("a pong", () => client.wsRttMs > 0);

    await stopService();
    await waitUntil("offline", () => client.status === "offline");
    expect(client.send({ t: "channel:read", d: { channelId: "x" } })).toBe(false);
    await startService();
    await waitUntil("the second ready", () => readies.length === 2);
    expect(client.isReady()).toBe(true);
    expect(statuses.slice(0, 3)).toEqual(["connecting", "connected", "offline"]);
    expect(statuses.at(-1)).toBe("connected");
  } finally {
    client.stop();
  }
}, 30_000);
