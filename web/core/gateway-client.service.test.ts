// @vitest-environment happy-dom
// @vitest-environment-options {"url": "http://127.0.0.1:5173/"}
// The gateway client with the page's own WebSocket against the local service, stopped and started again under it.
import { afterAll, beforeAll, expect, it } from "vitest";
import { GatewayClient, type GatewayStatus } from "./gateway-client.ts";
import type { ReadyPayload } from "./gateway-messages.ts";
import { LocalService, waitUntil } from "./testing/local-service.ts";

let service: LocalService;

beforeAll(async () => {
  service = await LocalService.start();
}, 30_000);

afterAll(async () => {
  await service.stop();
});

it("connects, gets ready and reconnects by itself after the service restarts", async () => {
  const account = { email: "ana@exemplo.com.br", password: "senha-boa-123", username: "ana", name: "Ana" };
  expect((await service.call("POST", "/test/seed", { users: [account] })).status).toBe(200);
  const { token } = await service.call("POST", "/api/auth/sign-in/email", {
    email: account.email,
    password: account.password,
  });
  expect(token).toBeTruthy();

  const client = new GatewayClient({
    url: service.gatewayUrl,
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

    await service.halt();
    await waitUntil("offline", () => client.status === "offline");
    expect(client.send({ t: "channel:read", d: { channelId: "x" } })).toBe(false);
    await service.resume();
    await waitUntil("the second ready", () => readies.length === 2);
    expect(client.isReady()).toBe(true);
    expect(statuses.slice(0, 3)).toEqual(["connecting", "connected", "offline"]);
    expect(statuses.at(-1)).toBe("connected");
  } finally {
    client.stop();
  }
}, 30_000);
