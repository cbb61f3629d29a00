import { afterEach, describe, expect, it } from "vitest";
import { Server } from "./schemas.ts";
import { TestService } from "./testing/harness.ts";

let service: TestService | undefined;
afterEach(() => service?.close());

describe("test-mode control routes", () => {
  it("do not exist outside test mode", async () => {
    service = await TestService.start({ testMode: false });
    for (const path of ["/test/reset", "/test/seed", "/test/inject", "/test/drop", "/test/fault"]) {
      expect((await service.request("POST", path, { body: {} })).status, path).toBe(404);
    }
    expect((await service.request("GET", "/test/outbox")).status).toBe(404);
  });

  it("inject raw frames, drop a user's sockets, and reset everything", async () => {
    service = await TestService.start();
    const ana = await service.register("ana");
    const socket = await service.connect(ana.token);
    await service.request("POST", "/test/inject", {
      body: { userId: ana.userId, frame: "{broken" },
    });
    await socket.sync();
    expect(socket.invalid).toEqual(["{broken"]);

    await service.request("POST", "/test/drop", {
      body: { userId: ana.userId },
    });
    expect((await socket.closed).code).toBe(1012);
    expect((await service.request("GET", "/bootstrap", { token: ana.token })).status).toBe(200);

    await service.request("POST", "/test/reset", { body: {} });
    expect((await service.request("GET", "/bootstrap", { token: ana.token })).status).toBe(401);
    expect(await service.outbox(ana.email)).toEqual([]);
  });

  it("seed users and servers in one go, refusing a clash as a whole", async () => {
    service = await TestService.start();
    const user = (username: string) => ({
      email: `${username}@exemplo.com.br`,
      password: "senha-boa-123",
      username,
    });
    const seeded = await service.request("POST", "/test/seed", {
      body: {
        users: [user("ana"), user("beto")],
        servers: [{ name: "Turma", owner: "ana", members: ["beto"] }],
      },
    });
    const [server] = (seeded.json as { servers: unknown[] }).servers.map((s) => Server.parse(s));
    expect(server!.members.map((m) => m.username)).toEqual(["ana", "beto"]);
    await service.signIn("beto@exemplo.com.br", "senha-boa-123");

    const clash = await service.request("POST", "/test/seed", {
      body: { users: [user("caio"), user("ana")] },
    });
    expect(TestService.codeOf(clash)).toBe("conflict");
    const unknown = await service.request("POST", "/test/seed", {
      body: { servers: [{ name: "X", owner: "zeca" }] },
    });
    expect(TestService.codeOf(unknown)).toBe("invalid_request");
    expect(service.running.db.prepare("SELECT count(*) FROM users").pluck().get()).toBe(2);
  });

  it("fail or delay the next request to a path, once", async () => {
    service = await TestService.start();
    const { token } = await service.register("ana");
    await service.request("POST", "/test/fault", {
      body: {
        path: "/bootstrap",
        fail: { status: 503, code: "down", message: "Fora." },
      },
    });
    const failed = await service.request("GET", "/bootstrap", { token });
    expect(failed).toMatchObject({
      status: 503,
      json: { error: { code: "down", message: "Fora." } },
    });
    expect((await service.request("GET", "/bootstrap", { token })).status).toBe(200);

    await service.request("POST", "/test/fault", {
      body: { path: "/me/access", method: "get", delayMs: 300 },
    });
    const started = Date.now();
    expect((await service.request("GET", "/me/access", { token })).status).toBe(200);
    expect(Date.now() - started).toBeGreaterThanOrEqual(290);
  });
});
