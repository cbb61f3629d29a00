// The signalling side of the media server over real sockets on loopback: tokens, paths, bad frames, control routes
// and the ping timeout. Media itself is tried with browsers in the end-to-end suite.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  AddTrackRequest,
  DisconnectReason,
  LeaveRequest_Action,
  ParticipantInfo_State,
  SignalRequest,
  SignalResponse,
  TrickleRequest,
} from "@livekit/protocol";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import {
  AccessToken,
  RoomServiceClient,
  TokenVerifier,
  WebhookReceiver,
} from "livekit-server-sdk";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import WebSocket from "ws";
import { signRoomToken } from "../../service/src/voice/room-tokens.ts";
import { startMediaServer, type MediaServer } from "./server.ts";

const keys = {
  livekitUrl: "",
  apiKey: "chave-de-teste",
  apiSecret: "segredo-de-teste-com-folga",
};
const token = (identity: string, room = "sala") =>
  signRoomToken(keys, { roomId: room, identity, name: identity, screen: false })
    .token;

let server: MediaServer;
let base: string;

beforeAll(async () => {
  server = await startMediaServer({
    host: "127.0.0.1",
    port: 0,
    iceAddress: "127.0.0.1",
    keys: { apiKey: keys.apiKey, apiSecret: keys.apiSecret },
    testMode: true,
    pingTimeoutS: 2,
    pingIntervalS: 1,
    tokenRefreshS: 1,
    log: () => {},
  });
  base = `127.0.0.1:${server.port}`;
});

afterAll(async () => {
  await server?.close();
});

/** A signalling client that keeps every response and how its socket closed. */
class Client {
  readonly responses: SignalResponse[] = [];
  closed: { code: number; reason: string } | undefined;
  private constructor(readonly socket: WebSocket) {
    socket.on("message", (data) =>
      this.responses.push(
        SignalResponse.fromBinary(new Uint8Array(data as Buffer)),
      ),
    );
    socket.on(
      "close",
      (code, reason) => (this.closed = { code, reason: reason.toString() }),
    );
  }

  static async join(jwt: string, at = base): Promise<Client> {
    const socket = new WebSocket(
      `ws://${at}/rtc?access_token=${jwt}&auto_subscribe=1&protocol=15`,
    );
    const client = new Client(socket);
    await until("the join response", () =>
      client.responses.some((r) => r.message.case === "join"),
    );
    return client;
  }

  send(message: SignalRequest["message"]): void {
    this.socket.send(new SignalRequest({ message }).toBinary());
  }

  of<K extends NonNullable<SignalResponse["message"]["case"]>>(kind: K) {
    return this.responses
      .filter((r) => r.message.case === kind)
      .map((r) => r.message.value) as Extract<
      SignalResponse["message"],
      { case: K }
    >["value"][];
  }

  /** Whether it was told that `identity` left. */
  sawLeave(identity: string): boolean {
    return this.of("update").some((update) =>
      update.participants.some(
        (p) =>
          p.identity === identity &&
          p.state === ParticipantInfo_State.DISCONNECTED,
      ),
    );
  }
}

async function until(
  what: string,
  test: () => boolean,
  timeoutMs = 10_000,
): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!test()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

/** The status and body of a refused upgrade. */
function upgradeRefusal(
  path: string,
): Promise<{ status: number; body: string }> {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`ws://${base}${path}`);
    socket.on("unexpected-response", (_req, res) => {
      let body = "";
      res.on("data", (chunk: Buffer) => (body += chunk.toString()));
      res.on("end", () => resolve({ status: res.statusCode ?? 0, body }));
    });
    socket.on("open", () => reject(new Error("the upgrade was accepted")));
    socket.on("error", () => {});
  });
}

describe("tokens", () => {
  const expired = signRoomToken(
    keys,
    { roomId: "sala", identity: "eva", name: "Eva", screen: false },
    Date.now() - 7 * 3600_000,
  ).token;
  const otherKey = signRoomToken(
    { ...keys, apiKey: "outra-chave" },
    { roomId: "sala", identity: "eva", name: "Eva", screen: false },
  ).token;
  const cases: [string, string, string][] = [
    ["no token", "", "no access token"],
    ["garbage", "nao-e-um-jwt", "token signature is not valid"],
    [
      "a wrong signature",
      token("eva").slice(0, -2) + "xx",
      "token signature is not valid",
    ],
    ["an expired token", expired, "token is expired"],
    [
      "another key's token",
      otherKey,
      'token is not valid: unexpected "iss" claim value',
    ],
  ];

  it.each(cases)(
    "refuses %s with 401 and a reason, on validate and on the upgrade",
    async (_name, jwt, reason) => {
      const validate = await fetch(
        `http://${base}/rtc/validate?access_token=${jwt}`,
      );
      expect(validate.status).toBe(401);
      expect(await validate.text()).toBe(reason);
      expect(await upgradeRefusal(`/rtc?access_token=${jwt}`)).toEqual({
        status: 401,
        body: reason,
      });
    },
  );

  it("refuses a token without the right to join, and accepts the service's own", async () => {
    const noJoin = new AccessToken(keys.apiKey, keys.apiSecret, {
      identity: "eva",
    });
    noJoin.addGrant({ room: "sala", roomJoin: false });
    const refused = await fetch(
      `http://${base}/rtc/validate?access_token=${await noJoin.toJwt()}`,
    );
    expect([refused.status, await refused.text()]).toEqual([
      401,
      "token does not allow joining a room",
    ]);
    const accepted = await fetch(
      `http://${base}/rtc/validate?access_token=${token("eva")}`,
    );
    expect([accepted.status, await accepted.text()]).toEqual([200, "success"]);
    // The native room client sends its token as a bearer header instead of in the query.
    const bearer = await fetch(`http://${base}/rtc/validate`, {
      headers: { Authorization: `Bearer ${token("eva")}` },
    });
    expect([bearer.status, await bearer.text()]).toEqual([200, "success"]);
  });

  it("reads the secret from the service's key file when none is set", async () => {
    const folder = mkdtempSync(join(tmpdir(), "murvela-media-keys-"));
    const fromFile = await startMediaServer({
      host: "127.0.0.1",
      port: 0,
      iceAddress: "127.0.0.1",
      keys: { apiKey: keys.apiKey, secretFile: join(folder, "livekit-secret") },
      testMode: false,
      log: () => {},
    });
    try {
      const url = `http://127.0.0.1:${fromFile.port}/rtc/validate?access_token=${token("eva")}`;
      expect(await (await fetch(url)).text()).toBe(
        "no API secret is set on this server",
      );
      // The service makes its key when it first starts, possibly after this server.
      writeFileSync(join(folder, "livekit-secret"), `${keys.apiSecret}\n`);
      expect((await fetch(url)).status).toBe(200);
    } finally {
      await fromFile.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

describe("paths", () => {
  it("answers the newer single-connection path with 404, so clients fall back", async () => {
    expect(
      (await upgradeRefusal(`/rtc/v1?access_token=${token("eva")}`)).status,
    ).toBe(404);
    expect(
      (
        await fetch(
          `http://${base}/rtc/v1/validate?access_token=${token("eva")}`,
        )
      ).status,
    ).toBe(404);
  });

  it("lets the app's origins read validate's answer, and no others", async () => {
    const from = (origin: string) =>
      fetch(`http://${base}/rtc/validate?access_token=x`, {
        headers: { origin },
      }).then((r) => r.headers.get("access-control-allow-origin"));
    expect(await from("murvela://app")).toBe("murvela://app");
    expect(await from("http://127.0.0.1:5173")).toBe("http://127.0.0.1:5173");
    expect(await from("https://elsewhere.example")).toBeNull();
  });
});

describe("signalling", () => {
  it("joins with the room, the others and a server version clients accept", async () => {
    const ana = await Client.join(token("ana", "joins"));
    const bia = await Client.join(token("bia", "joins"));
    const join = bia.of("join")[0]!;
    expect(join.room?.name).toBe("joins");
    expect(join.participant?.identity).toBe("bia");
    expect(join.otherParticipants.map((p) => p.identity)).toEqual(["ana"]);
    expect(join.serverInfo?.version).toBe("1.9.0");
    await until("ana to see bia", () =>
      ana
        .of("update")
        .some((u) => u.participants.some((p) => p.identity === "bia")),
    );

    ana.send({
      case: "pingReq",
      value: { timestamp: 1234n, rtt: 0n } as never,
    });
    await until("the pong", () =>
      ana.of("pongResp").some((pong) => pong.lastPingTimestamp === 1234n),
    );
    ana.send({ case: "leave", value: {} as never });
    await until("bia to see ana leave", () => bia.sawLeave("ana"));
    bia.socket.close();
  });

  it("makes the first of two connections with one identity leave as a duplicate", async () => {
    const first = await Client.join(token("ana", "dupla"));
    const second = await Client.join(token("ana", "dupla"));
    await until("the first to be told", () => first.of("leave").length > 0);
    expect(first.of("leave")[0]!.reason).toBe(
      DisconnectReason.DUPLICATE_IDENTITY,
    );
    await until("the first socket to close", () => first.closed !== undefined);
    expect(second.closed).toBeUndefined();
    second.socket.close();
  });

  const bad: [string, (client: Client) => void, string][] = [
    [
      "a text frame",
      (c) => c.socket.send('{"offer":{}}'),
      "signal frames must be binary protobuf",
    ],
    [
      "random bytes",
      (c) =>
        c.socket.send(Buffer.from([0xff, 0xff, 0xff, 0xff, 0x0f, 0x01, 0x02])),
      "malformed signal frame",
    ],
    [
      "an unknown request",
      (c) => c.socket.send(Buffer.from([0xf8, 0x3f, 0x01])),
      "unknown signal request",
    ],
    [
      "a candidate that is no JSON",
      (c) =>
        c.send({
          case: "trickle",
          value: new TrickleRequest({ candidateInit: "{nope", target: 0 }),
        }),
      "bad trickle request",
    ],
    [
      "a track without a client id",
      (c) =>
        c.send({ case: "addTrack", value: new AddTrackRequest({ cid: "" }) }),
      "bad addTrack request",
    ],
  ];

  it.each(bad)(
    "closes the socket of a client that sends %s, with a reason, and serves the others",
    async (_name, sendBad, reason) => {
      const room = `ruim-${Math.random()}`;
      const watcher = await Client.join(token("bia", room));
      const offender = await Client.join(token("eva", room));
      sendBad(offender);
      await until(
        "the offender's socket to close",
        () => offender.closed !== undefined,
      );
      expect(offender.closed!.code).toBe(1008);
      expect(offender.closed!.reason).toContain(reason);
      await until("the watcher to see it leave", () => watcher.sawLeave("eva"));
      const next = await Client.join(token("leo", room));
      expect(
        next.of("join")[0]!.otherParticipants.map((p) => p.identity),
      ).toEqual(["bia"]);
      expect(watcher.closed).toBeUndefined();
      watcher.socket.close();
      next.socket.close();
    },
  );

  it("drops a client that stops pinging, and the others see it leave", async () => {
    const quiet = await Client.join(token("eva", "silencio"));
    const watcher = await Client.join(token("bia", "silencio"));
    const keepAlive = setInterval(
      () => watcher.send({ case: "ping", value: BigInt(Date.now()) }),
      300,
    );
    try {
      await until(
        "the quiet one to be dropped",
        () => quiet.closed !== undefined,
        8000,
      );
      await until("the watcher to see it leave", () => watcher.sawLeave("eva"));
      expect(watcher.closed).toBeUndefined();
    } finally {
      clearInterval(keepAlive);
      watcher.socket.close();
    }
  });
});

describe("control routes", () => {
  const control = (path: string, body: unknown) =>
    fetch(`http://${base}${path}`, {
      method: "POST",
      body: JSON.stringify(body),
    }).then(async (r) => [r.status, await r.text()]);

  it("ends one participant or a whole room with the reason given", async () => {
    const ana = await Client.join(token("ana", "fim"));
    const bia = await Client.join(token("bia", "fim"));
    expect(
      await control("/test/end-participant", {
        room: "fim",
        identity: "ana",
        reason: "PARTICIPANT_REMOVED",
      }),
    ).toEqual([200, "ok"]);
    await until("ana to be told", () => ana.of("leave").length > 0);
    expect(ana.of("leave")[0]!.reason).toBe(
      DisconnectReason.PARTICIPANT_REMOVED,
    );
    await until("bia to see her leave", () => bia.sawLeave("ana"));

    expect(
      await control("/test/end-room", {
        room: "fim",
        reason: "SERVER_SHUTDOWN",
      }),
    ).toEqual([200, "ok"]);
    await until("bia to be told", () => bia.of("leave").length > 0);
    expect(bia.of("leave")[0]!.reason).toBe(DisconnectReason.SERVER_SHUTDOWN);
  });

  it("refuses unknown reasons, rooms and participants", async () => {
    const ana = await Client.join(token("ana", "recusa"));
    expect(
      await control("/test/end-room", { room: "recusa", reason: "BECAUSE" }),
    ).toEqual([400, "unknown leave reason"]);
    expect(await control("/test/end-room", { room: "nenhuma" })).toEqual([
      404,
      "no such room",
    ]);
    expect(
      await control("/test/end-participant", {
        room: "recusa",
        identity: "ninguem",
      }),
    ).toEqual([404, "no such participant"]);
    expect(ana.closed).toBeUndefined();
    ana.socket.close();
  });
});

describe("server API", () => {
  const rooms = () =>
    new RoomServiceClient(`http://${base}`, keys.apiKey, keys.apiSecret);
  const nowS = () => Math.floor(Date.now() / 1000);

  it("removes a participant as LiveKit's room service does, and its earlier tokens stop joining", async () => {
    const earlier = signRoomToken(
      keys,
      { roomId: "api", identity: "ana", name: "ana", screen: false },
      Date.now() - 5000,
    ).token;
    const ana = await Client.join(earlier);
    const bia = await Client.join(token("bia", "api"));
    await rooms().removeParticipant("api", "ana", {
      revokeTokenTs: BigInt(nowS()),
    });
    await until("ana to be told", () => ana.of("leave").length > 0);
    expect(ana.of("leave")[0]!.reason).toBe(
      DisconnectReason.PARTICIPANT_REMOVED,
    );
    await until("ana's socket to close", () => ana.closed !== undefined);
    await until("bia to see her leave", () => bia.sawLeave("ana"));
    expect(bia.closed).toBeUndefined();

    // The token she held joins no more; one made after the removal does, as do others' and other rooms'.
    expect(await upgradeRefusal(`/rtc?access_token=${earlier}`)).toEqual({
      status: 401,
      body: "token has been revoked",
    });
    const validate = (jwt: string) =>
      fetch(`http://${base}/rtc/validate?access_token=${jwt}`).then(
        (r) => r.status,
      );
    expect(await validate(token("ana", "api"))).toBe(200);
    expect(await validate(token("bia", "api"))).toBe(200);
    expect(
      await validate(
        signRoomToken(
          keys,
          { roomId: "outra-api", identity: "ana", name: "ana", screen: false },
          Date.now() - 5000,
        ).token,
      ),
    ).toBe(200);

    await expect(
      rooms().removeParticipant("api", "ninguem"),
    ).rejects.toMatchObject({
      status: 404,
      code: "not_found",
    });
    bia.socket.close();
  });

  it("refuses callers without the room's admin grant", async () => {
    const bia = await Client.join(token("bia", "guardada"));
    const call = async (bearer: string, room = "guardada") => {
      const res = await fetch(
        `http://${base}/twirp/livekit.RoomService/RemoveParticipant`,
        {
          method: "POST",
          headers: {
            "content-type": "application/json",
            authorization: `Bearer ${bearer}`,
          },
          body: JSON.stringify({ room, identity: "bia" }),
        },
      );
      return [res.status, ((await res.json()) as { code: string }).code];
    };
    const admin = async (room: string, key = keys) => {
      const at = new AccessToken(key.apiKey, key.apiSecret);
      at.addGrant({ room, roomAdmin: true });
      return at.toJwt();
    };
    expect(await call("")).toEqual([401, "unauthenticated"]);
    expect(await call(forged(await admin("guardada")))).toEqual([
      401,
      "unauthenticated",
    ]);
    expect(
      await call(
        await admin("guardada", {
          ...keys,
          apiSecret: "outro-segredo-bem-comprido",
        }),
      ),
    ).toEqual([401, "unauthenticated"]);
    // A participant's own token administers nothing, and an admin of one room not another.
    expect(await call(token("bia", "guardada"))).toEqual([
      403,
      "permission_denied",
    ]);
    expect(await call(await admin("outra"))).toEqual([
      403,
      "permission_denied",
    ]);
    await new Promise((r) => setTimeout(r, 200));
    expect(bia.closed).toBeUndefined();
    expect(await call(await admin("guardada"))).toEqual([200, undefined]);
    await until("bia to be removed", () => bia.closed !== undefined);
  });

  it("sends connected clients fresh tokens that join the same room with the same rights", async () => {
    const screen = signRoomToken(keys, {
      roomId: "longa",
      identity: "ana#screen",
      name: "Ana",
      screen: true,
    }).token;
    const ana = await Client.join(screen);
    await until("a fresh token", () => ana.of("refreshToken").length > 0, 5000);
    const fresh = ana.of("refreshToken")[0]!;
    const claims = await new TokenVerifier(keys.apiKey, keys.apiSecret).verify(
      fresh,
    );
    expect(claims).toMatchObject({
      sub: "ana#screen",
      name: "Ana",
      video: {
        room: "longa",
        roomJoin: true,
        canPublish: true,
        canSubscribe: false,
        canPublishSources: ["screen_share", "screen_share_audio"],
      },
    });
    // Valid for twice the refresh interval, and counted from the token it came from.
    expect(claims.exp! - Date.now() / 1000).toBeGreaterThan(0);
    expect(claims.exp! - Date.now() / 1000).toBeLessThanOrEqual(2);
    expect(claims.nbf).toBe(notBefore(screen));
    const again = await Client.join(fresh);
    expect(again.of("join")[0]!.participant?.identity).toBe("ana#screen");
    again.socket.close();
  });

  it("revokes the tokens refreshed from one that a later removal revokes", async () => {
    const earlier = signRoomToken(
      keys,
      { roomId: "renovada", identity: "bia", name: "bia", screen: false },
      Date.now() - 5000,
    ).token;
    const bia = await Client.join(earlier);
    await until("a fresh token", () => bia.of("refreshToken").length > 0, 5000);
    const fresh = bia.of("refreshToken").at(-1)!;
    await rooms().removeParticipant("renovada", "bia", {
      revokeTokenTs: BigInt(nowS() - 1),
    });
    expect(await upgradeRefusal(`/rtc?access_token=${fresh}`)).toEqual({
      status: 401,
      body: "token has been revoked",
    });
  });

  it("leaves in the room who came back with a token from after a removal that arrives late", async () => {
    const earlier = signRoomToken(
      keys,
      { roomId: "tarde", identity: "bia", name: "bia", screen: false },
      Date.now() - 5000,
    ).token;
    const bia = await Client.join(token("bia", "tarde"));
    await rooms().removeParticipant("tarde", "bia", {
      revokeTokenTs: BigInt(nowS() - 3),
    });
    expect(await upgradeRefusal(`/rtc?access_token=${earlier}`)).toEqual({
      status: 401,
      body: "token has been revoked",
    });
    await new Promise((r) => setTimeout(r, 200));
    expect(bia.of("leave")).toEqual([]);
    expect(bia.closed).toBeUndefined();
    bia.socket.close();
  });

  it("keeps its removals across a restart", async () => {
    const dir = mkdtempSync(join(tmpdir(), "murvela-media-data-"));
    const start = () =>
      startMediaServer({
        host: "127.0.0.1",
        port: 0,
        iceAddress: "127.0.0.1",
        keys: { apiKey: keys.apiKey, apiSecret: keys.apiSecret },
        revocationsFile: join(dir, "revocations.json"),
        testMode: false,
        log: () => {},
      });
    const earlier = signRoomToken(
      keys,
      { roomId: "reinicio", identity: "bia", name: "bia", screen: false },
      Date.now() - 5000,
    ).token;
    let other = await start();
    try {
      const api = `http://127.0.0.1:${other.port}`;
      await expect(
        new RoomServiceClient(
          api,
          keys.apiKey,
          keys.apiSecret,
        ).removeParticipant("reinicio", "bia", {
          revokeTokenTs: BigInt(nowS()),
        }),
      ).rejects.toMatchObject({ status: 404 });
      await other.close();
      other = await start();
      const validate = (jwt: string) =>
        fetch(
          `http://127.0.0.1:${other.port}/rtc/validate?access_token=${jwt}`,
        ).then(async (r) => [r.status, await r.text()]);
      expect(await validate(earlier)).toEqual([401, "token has been revoked"]);
      expect((await validate(token("bia", "reinicio")))[0]).toBe(200);
    } finally {
      await other.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

const notBefore = (jwt: string) =>
  (
    JSON.parse(Buffer.from(jwt.split(".")[1]!, "base64url").toString()) as {
      nbf: number;
    }
  ).nbf;

function forged(jwt: string): string {
  const at = jwt.lastIndexOf(".") + 1;
  return jwt.slice(0, at) + (jwt[at] === "A" ? "B" : "A") + jwt.slice(at + 1);
}

describe("the application's webhooks", () => {
  let media: MediaServer;
  let at: string;
  let receiver: Server;
  const events: string[] = [];
  const refused: string[] = [];

  beforeAll(async () => {
    const check = new WebhookReceiver(keys.apiKey, keys.apiSecret);
    receiver = createServer((req, res) => {
      let body = "";
      req.on("data", (chunk: Buffer) => (body += chunk.toString()));
      req.on("end", () => {
        check.receive(body, req.headers.authorization).then(
          (event) => events.push(`${event.event} ${event.participant?.identity} ${event.room?.name}`),
          (error: Error) => refused.push(error.message),
        );
        res.end();
      });
    });
    await new Promise<void>((resolve) => receiver.listen(0, "127.0.0.1", resolve));
    media = await startMediaServer({
      host: "127.0.0.1",
      port: 0,
      iceAddress: "127.0.0.1",
      keys: { apiKey: keys.apiKey, apiSecret: keys.apiSecret },
      testMode: true,
      log: () => {},
      webhookUrl: `http://127.0.0.1:${(receiver.address() as AddressInfo).port}/media`,
    });
    at = `127.0.0.1:${media.port}`;
  });

  let shutDown = false;
  afterAll(async () => {
    if (!shutDown) await media?.close();
    receiver?.close();
  });

  it("tells who comes and goes, signed, once per identity: a connection taking over another is no news", async () => {
    const first = await Client.join(token("ana", "hook"), at);
    const bia = await Client.join(token("bia", "hook"), at);
    const second = await Client.join(token("ana", "hook"), at);
    await until("the first to be taken over", () => first.closed !== undefined);
    second.send({ case: "leave", value: {} as never });
    await until("bia to see ana leave", () => bia.sawLeave("ana"));
    await until("three events", () => events.length + refused.length >= 3);
    expect(refused).toEqual([]);
    expect(events).toEqual([
      "participant_joined ana hook",
      "participant_joined bia hook",
      "participant_left ana hook",
    ]);
    bia.socket.close();
  });

  it("keeps a room whose only one is taken over the room the next one joins", async () => {
    await Client.join(token("eva", "sozinha"), at);
    const again = await Client.join(token("eva", "sozinha"), at);
    const leo = await Client.join(token("leo", "sozinha"), at);
    expect(leo.of("join")[0]!.otherParticipants.map((p) => p.identity)).toEqual(["eva"]);
    await until("eva to see leo", () =>
      again.of("update").some((u) => u.participants.some((p) => p.identity === "leo")),
    );
    again.socket.close();
    leo.socket.close();
  });

  it("asks its clients back when it shuts down, and does not report them gone", async () => {
    const ana = await Client.join(token("ana", "reinicio"), at);
    await until("ana's join reported", () => events.includes("participant_joined ana reinicio"));
    shutDown = true;
    await media.close();
    await until("ana to be told", () => ana.of("leave").length > 0);
    const leave = ana.of("leave")[0]!;
    expect(leave.action).toBe(LeaveRequest_Action.RECONNECT);
    expect(leave.canReconnect).toBe(true);
    expect(leave.reason).toBe(DisconnectReason.SERVER_SHUTDOWN);
    expect(events).not.toContain("participant_left ana reinicio");
  });
});
