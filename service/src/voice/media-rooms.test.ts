import { createHmac } from "node:crypto";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createServer, type Server as HttpServer } from "node:http";
import type { AddressInfo } from "node:net";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { Permission, RoomToken } from "../schemas.ts";
import { TestService, type TestSocket } from "../testing/harness.ts";

/** The media server's API as the service calls it: every call kept, each answered with `status`. */
class FakeMediaApi {
  readonly calls: { path: string; claims: Record<string, unknown>; body: Record<string, unknown> }[] = [];
  status = 404;
  private constructor(readonly http: HttpServer) {}

  static async start(secret: string, port = 0): Promise<FakeMediaApi> {
    const api: FakeMediaApi = new FakeMediaApi(
      createServer((req, res) => {
        let text = "";
        req.on("data", (chunk: Buffer) => (text += chunk.toString()));
        req.on("end", () => {
          const jwt = /^Bearer (.+)$/.exec(req.headers.authorization ?? "")?.[1] ?? "";
          const [header, payload, signature] = jwt.split(".");
          const signed = createHmac("sha256", secret).update(`${header}.${payload}`).digest("base64url");
          api.calls.push({
            path: req.url ?? "",
            claims: signature === signed ? JSON.parse(Buffer.from(payload!, "base64url").toString()) : {},
            body: JSON.parse(text) as Record<string, unknown>,
          });
          res.writeHead(api.status, { "content-type": "application/json" });
          res.end(
            api.status === 200 ? "{}" : JSON.stringify({ code: "not_found", msg: "participant not found" }),
          );
        });
      }),
    );
    await new Promise<void>((resolve) => api.http.listen(port, "127.0.0.1", resolve));
    return api;
  }

  get port(): number {
    return (this.http.address() as AddressInfo).port;
  }

  /** Who was removed from where, sorted. */
  removals(): string[] {
    return this.calls.map((c) => `${c.body.room} ${c.body.identity}`).sort();
  }

  close(): Promise<void> {
    return new Promise((resolve) => this.http.close(() => resolve()));
  }
}

const secret = "segredo-das-salas";
let api: FakeMediaApi;
let service: TestService;
const sockets: TestSocket[] = [];

const startService = (databasePath = ":memory:", mediaRetry = { firstMs: 50, maxMs: 200 }) =>
  TestService.start({
    databasePath,
    roomTokens: { livekitUrl: `ws://127.0.0.1:${api.port}`, apiKey: "chave", apiSecret: secret },
    mediaRetry,
  });

beforeEach(async () => {
  api = await FakeMediaApi.start(secret);
  service = await startService();
});

afterEach(async () => {
  for (const socket of sockets.splice(0)) socket.close();
  await service.close();
  await api.close();
});

async function crew() {
  const users = service.quickUsers("ana", "mod", "beto");
  const server = await service.seedServerRecord({
    owner: "ana",
    members: ["mod", "beto"],
    voiceRooms: ["Sala", "Outra", "Terceira"],
    roles: [{ name: "Mod", permissions: Permission.MODERATE, members: ["mod"] }],
  });
  const [sala, outra, terceira] = server.voiceRooms.map((r) => r.id) as [string, string, string];
  const b = await service.connect(users.beto.token);
  sockets.push(b);
  b.sendFrame({ t: "voice:join", d: { roomId: sala } });
  await b.sync();
  const act = (actor: { token: string }, action: string, roomId?: string) =>
    service.request("POST", `/servers/${server.id}/moderation`, {
      token: actor.token,
      body: { targetId: users.beto.userId, action, ...(roomId && { roomId }) },
    });
  return { ...users, server, sala, outra, terceira, act };
}

describe("putting people out of media rooms", () => {
  it("has the media server remove the target and their screen from the rooms they must leave", async () => {
    const { ana, mod, beto, sala, outra, terceira, act } = await crew();
    const beforeS = Math.floor(Date.now() / 1000);

    expect((await act(mod, "move", outra)).status).toBe(204);
    expect(api.removals()).toEqual(
      [
        `${sala} ${beto.userId}`,
        `${sala} ${beto.userId}#screen`,
        `${terceira} ${beto.userId}`,
        `${terceira} ${beto.userId}#screen`,
      ].sort(),
    );
    const call = api.calls[0]!;
    expect(call.path).toBe("/twirp/livekit.RoomService/RemoveParticipant");
    // Signed with the key pair, administering just the room it names.
    expect(call.claims).toMatchObject({ iss: "chave", video: { room: call.body.room, roomAdmin: true } });
    // The tokens made up to now stop joining; a muted member stays in.
    expect(Number(call.body.revokeTokenTs)).toBeGreaterThan(beforeS);
    api.calls.length = 0;
    expect((await act(mod, "mute")).status).toBe(204);
    expect(api.calls).toEqual([]);

    for (const action of ["disconnect", "ban"]) {
      api.calls.length = 0;
      const b = await service.connect(beto.token);
      sockets.push(b);
      b.sendFrame({ t: "voice:join", d: { roomId: sala } });
      await b.sync();
      expect((await act(action === "ban" ? ana : mod, action)).status).toBe(204);
      expect(api.removals(), action).toHaveLength(6);
      expect(api.removals(), action).toContain(`${sala} ${beto.userId}#screen`);
    }
    // Banned: no token to come back with.
    expect(
      (await service.request("POST", `/rooms/${sala}/token`, { token: beto.token, body: {} })).status,
    ).toBe(404);
  });

  it("puts a kicked member out even when the service seats them nowhere", async () => {
    const { ana, beto, sala, outra, terceira, act } = await crew();
    // Beto's client left the room as far as the service knows, but its media may still be there.
    sockets[0]!.sendFrame({ t: "voice:leave", d: {} });
    await sockets[0]!.sync();
    api.status = 200;
    const kicked = await act(ana, "kick");
    expect(kicked.status).toBe(204);
    expect(api.removals().filter((r) => !r.endsWith("#screen"))).toEqual(
      [sala, outra, terceira].map((room) => `${room} ${beto.userId}`).sort(),
    );
  });

  it("still kicks when the media server cannot be reached, and removes them once it is back", async () => {
    const { ana, beto, sala, act } = await crew();
    const port = api.port;
    await api.close();
    const beforeS = Math.floor(Date.now() / 1000);
    expect((await act(ana, "ban")).status).toBe(204);
    expect(service.logs.filter((line) => line.startsWith("media server unreachable"))).toHaveLength(6);
    // Refused for a while, then taken: sent until it is, with the second of the ban.
    api = await FakeMediaApi.start(secret, port);
    api.status = 503;
    await until("a refused retry", () => api.calls.length > 0);
    api.status = 200;
    await until(
      "the removals taken",
      () => service.logs.filter((l) => l.startsWith("media server took")).length === 6,
    );
    const taken = api.calls.filter((c) => c.body.room === sala && c.body.identity === beto.userId);
    expect(new Set(taken.map((c) => c.body.revokeTokenTs)).size).toBe(1);
    expect(Number(taken[0]!.body.revokeTokenTs)).toBeGreaterThan(beforeS);
    // Nothing more is sent once it took them.
    const sent = api.calls.length;
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(api.calls.length).toBe(sent);
  });

  it("sends at its next start the removals it could not send before it stopped", async () => {
    const dir = mkdtempSync(join(tmpdir(), "murvela-media-rooms-"));
    try {
      await service.close();
      service = await startService(join(dir, "murvela.sqlite"));
      const { ana, beto, act } = await crew();
      const port = api.port;
      await api.close();
      expect((await act(ana, "kick")).status).toBe(204);
      await service.close();
      api = await FakeMediaApi.start(secret, port);
      service = await startService(join(dir, "murvela.sqlite"));
      await until("the removals sent", () => api.removals().length === 6);
      expect(api.removals().filter((r) => r.endsWith(` ${beto.userId}`))).toHaveLength(3);
    } finally {
      await service.close();
      service = await startService();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("sends what waits, and puts out who may not be in the room, as soon as the media server is heard from", async () => {
    // Retries far off: only the media server's word brings the removals now.
    await service.close();
    service = await startService(":memory:", { firstMs: 60_000, maxMs: 60_000 });
    const { ana, beto, sala, outra, act } = await crew();
    const key = { apiKey: "chave", apiSecret: secret };
    const port = api.port;
    await api.close();
    expect((await act(ana, "ban")).status).toBe(204);
    api = await FakeMediaApi.start(secret, port);
    api.status = 200;

    // Anyone's coming or going says it is back; a burst of them sends what waits once, or twice at most.
    const burst = await Promise.all(
      Array.from({ length: 10 }, () => service.mediaEvent(key, "participant_left", outra, ana.userId)),
    );
    expect(burst.map((reply) => reply.status)).toEqual(Array(10).fill(204));
    await until("the waiting removals taken", () => new Set(api.removals()).size === 6);
    await until(
      "each told taken",
      () => service.logs.filter((l) => l.startsWith("media server took")).length === 6,
    );
    expect(api.calls.length).toBeLessThanOrEqual(12);
    api.calls.length = 0;

    // The banned member back in with a token from before: out again, with every token made up to now.
    const beforeS = Math.floor(Date.now() / 1000);
    for (const identity of [`${beto.userId}#screen`, beto.userId]) {
      api.calls.length = 0;
      expect((await service.mediaEvent(key, "participant_joined", sala, identity)).status).toBe(204);
      await until("the removal", () => api.removals().length === 2);
      expect(api.removals()).toEqual([`${sala} ${beto.userId}`, `${sala} ${beto.userId}#screen`]);
      expect(Number(api.calls[0]!.body.revokeTokenTs)).toBeGreaterThan(beforeS);
    }
    // A member who may be there, a room the service does not know, and a leave put nobody out.
    api.calls.length = 0;
    for (const [event, roomId, identity] of [
      ["participant_joined", sala, ana.userId],
      ["participant_joined", "sala-de-outro", beto.userId],
      ["participant_left", sala, beto.userId],
    ] as const)
      expect((await service.mediaEvent(key, event, roomId, identity)).status).toBe(204);
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(api.calls).toEqual([]);
  });

  it("refuses the action, and removes nobody, for who may not do it", async () => {
    const { mod, act } = await crew();
    expect((await act(mod, "kick")).status).toBe(403);
    expect(api.calls).toEqual([]);
  });
});

async function until(what: string, test: () => boolean, timeoutMs = 10_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!test()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

/** The second a room token becomes valid at. */
const notBeforeOf = (token: string) =>
  (JSON.parse(Buffer.from(token.split(".")[1]!, "base64url").toString()) as { nbf: number }).nbf;

describe("room tokens", () => {
  it("taken right after a removal are not among those it revoked", async () => {
    const { mod, beto, sala, outra, act } = await crew();
    for (const [action, roomId] of [
      ["move", outra],
      ["disconnect", undefined],
    ] as const) {
      api.calls.length = 0;
      expect((await act(mod, action, roomId)).status).toBe(204);
      for (const suffix of ["token", "screen-token"]) {
        const { token } = await service.expectRecord(RoomToken, "POST", `/rooms/${sala}/${suffix}`, {
          token: beto.token,
          body: {},
        });
        const identity = suffix === "token" ? beto.userId : `${beto.userId}#screen`;
        const removal = api.calls.find((c) => c.body.room === sala && c.body.identity === identity)!;
        // The media server refuses tokens valid before the time it was given.
        expect(notBeforeOf(token), `${action} ${suffix}`).toBeGreaterThanOrEqual(
          Number(removal.body.revokeTokenTs),
        );
        expect(notBeforeOf(token) - Date.now() / 1000).toBeLessThanOrEqual(1);
      }
      const b = await service.connect(beto.token);
      sockets.push(b);
      b.sendFrame({ t: "voice:join", d: { roomId: sala } });
      await b.sync();
    }
  });

  it("live ten minutes", async () => {
    const { beto, sala } = await crew();
    const { token } = await service.expectRecord(RoomToken, "POST", `/rooms/${sala}/token`, {
      token: beto.token,
      body: {},
    });
    const claims = JSON.parse(Buffer.from(token.split(".")[1]!, "base64url").toString()) as {
      nbf: number;
      exp: number;
    };
    expect(claims.exp - claims.nbf).toBe(600);
    expect(Math.abs(claims.nbf - Date.now() / 1000)).toBeLessThan(5);
  });
});
