import { createHmac } from "node:crypto";
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { DmChannel, ReadyPayload, RoomToken } from "../schemas.ts";
import { webhookAuthorization, type TestSocket } from "../testing/harness.ts";
import { serviceForEachTest } from "../testing/per-test.ts";
import { roomTokenSettings } from "./room-tokens.ts";

const env = serviceForEachTest({
  roomTokens: { livekitUrl: "ws://127.0.0.1:7880", apiKey: "chave", apiSecret: "segredo-de-teste" },
});

async function room() {
  const users = env.service.quickUsers("ana", "beto", "dora");
  const server = await env.service.seedServerRecord({
    owner: "ana",
    members: ["beto"],
    voiceRooms: ["Sala", "Outra"],
  });
  return { ...users, server, sala: server.voiceRooms[0]!.id, outra: server.voiceRooms[1]!.id };
}

const enter = (socket: TestSocket, roomId: string) => socket.sendFrame({ t: "voice:join", d: { roomId } });
const state = (socket: TestSocket, d: { muted?: boolean; deafened?: boolean; sharing?: boolean }) =>
  socket.sendFrame({ t: "voice:state", d: { muted: false, deafened: false, sharing: false, ...d } });

describe("voice state", () => {
  it("shows who is where to those who see the room, in frames and in the next ready", async () => {
    const { ana, beto, dora, sala, outra } = await room();
    const a = await env.connect(ana.token);
    const b = await env.connect(beto.token);
    const d = await env.connect(dora.token);

    enter(b, sala);
    state(b, { muted: true });
    expect(await a.next("voice:state")).toEqual({
      userId: beto.userId,
      roomId: sala,
      muted: false,
      deafened: false,
      sharing: false,
    });
    expect(await a.next("voice:state")).toMatchObject({ roomId: sala, muted: true });
    const ready = ReadyPayload.parse((await env.connect(ana.token)).frames[0]!.d);
    expect(ready.voiceStates).toEqual([
      { userId: beto.userId, roomId: sala, muted: true, deafened: false, sharing: false },
    ]);
    expect(ReadyPayload.parse((await env.connect(dora.token)).frames[0]!.d).voiceStates).toEqual([]);

    // Moving keeps the device's mute; a room of a server one is not in is refused.
    enter(b, outra);
    expect(await a.next("voice:state")).toMatchObject({ roomId: outra, muted: true });
    enter(d, sala);
    expect(await d.next("error")).toEqual({
      code: "unknown_room",
      message: "Essa sala não existe ou você não está nela.",
    });

    // A device that goes away takes its seat along.
    await b.close();
    expect(await a.next("voice:state")).toMatchObject({ userId: beto.userId, roomId: null });
  });

  it("puts a call in a conversation before the other person, even one never written in", async () => {
    const { beto, dora } = await room();
    const d = await env.connect(dora.token);
    const dm = await env.service.expectRecord(DmChannel, "POST", "/dms", {
      token: beto.token,
      body: { userId: dora.userId },
    });
    const b = await env.connect(beto.token);
    enter(b, dm.id);
    expect((await d.next("dm:channel")).channel).toMatchObject({ id: dm.id, other: { id: beto.userId } });
    expect(await d.next("voice:state")).toMatchObject({ userId: beto.userId, roomId: dm.id });
    expect((await b.next("dm:channel")).channel.other.id).toBe(dora.userId);
  });

  it("takes a call over from the user's other device, which alone hears of it and can no longer leave", async () => {
    const { ana, beto, sala, outra } = await room();
    const desk = await env.connect(beto.token, "mesa");
    const phone = await env.connect(beto.token, "celular");
    const a = await env.connect(ana.token);
    enter(desk, sala);
    state(desk, { muted: true, sharing: true });
    await a.next("voice:state");
    await a.next("voice:state", (d) => d.sharing);

    enter(phone, outra);
    expect(await desk.next("voice:takeover")).toEqual({ roomId: sala });
    expect(await a.next("voice:state", (d) => d.roomId === outra)).toEqual({
      userId: beto.userId,
      roomId: outra,
      muted: false,
      deafened: false,
      sharing: false,
    });
    // The old device's leave and state come too late to change anything.
    desk.sendFrame({ t: "voice:leave", d: {} });
    state(desk, { muted: true });
    await desk.sync();
    await phone.sync();
    expect(await phone.untakenTypes(0)).not.toContain("voice:takeover");
    expect(await a.untakenTypes()).not.toContain("voice:state");
    phone.sendFrame({ t: "voice:leave", d: {} });
    expect(await a.next("voice:state")).toMatchObject({ roomId: null });
  });

  it("tells a sharer who starts and stops watching, only while both are in the room and it is shared", async () => {
    const { ana, beto, sala } = await room();
    const a = await env.connect(ana.token);
    const b = await env.connect(beto.token);
    const watch = (watching: boolean) =>
      b.sendFrame({ t: "stream:watch", d: { sharerId: ana.userId, watching } });
    enter(a, sala);
    enter(b, sala);
    watch(true); // nothing shared yet
    await b.sync();
    state(a, { sharing: true });
    await b.next("voice:state", (d) => d.sharing);
    watch(true);
    expect(await a.next("stream:viewer")).toEqual({
      viewerId: beto.userId,
      viewerName: "beto",
      sharerId: ana.userId,
      watching: true,
    });
    watch(true); // already watching
    watch(false);
    expect(await a.next("stream:viewer")).toMatchObject({ watching: false });
    watch(false);
    await b.sync();
    expect((await a.untakenTypes()).filter((t) => t === "stream:viewer")).toEqual([]);
    expect(await b.untakenTypes(0)).not.toContain("stream:viewer");
  });
});

describe("room tokens", () => {
  const claimsOf = (token: string) => {
    const [header, payload, signature] = token.split(".");
    const expected = createHmac("sha256", "segredo-de-teste")
      .update(`${header}.${payload}`)
      .digest("base64url");
    expect(signature).toBe(expected);
    return JSON.parse(Buffer.from(payload!, "base64url").toString()) as Record<string, unknown>;
  };

  it("signs a token for the user and one for their screen, for rooms they may be in", async () => {
    const { beto, dora, sala } = await room();
    const token = await env.service.expectRecord(RoomToken, "POST", `/rooms/${sala}/token`, {
      token: beto.token,
      body: {},
    });
    expect(token.livekitUrl).toBe("ws://127.0.0.1:7880");
    expect(claimsOf(token.token)).toMatchObject({
      iss: "chave",
      sub: beto.userId,
      name: "beto",
      video: { room: sala, roomJoin: true, canPublish: true, canSubscribe: true },
    });
    const screen = await env.service.expectRecord(RoomToken, "POST", `/rooms/${sala}/screen-token`, {
      token: beto.token,
      body: {},
    });
    expect(claimsOf(screen.token)).toMatchObject({
      sub: `${beto.userId}#screen`,
      video: { room: sala, canSubscribe: false, canPublishSources: ["screen_share", "screen_share_audio"] },
    });
    expect(
      (await env.service.request("POST", `/rooms/${sala}/token`, { token: dora.token, body: {} })).status,
    ).toBe(404);

    // A conversation's id is the room of its call, open to its two people only.
    const dm = await env.service.expectRecord(DmChannel, "POST", "/dms", {
      token: beto.token,
      body: { userId: dora.userId },
    });
    expect(
      claimsOf(
        (
          await env.service.expectRecord(RoomToken, "POST", `/rooms/${dm.id}/token`, {
            token: dora.token,
            body: {},
          })
        ).token,
      ),
    ).toMatchObject({
      video: { room: dm.id },
    });
  });

  it("takes the key from the environment, else makes one per data folder and keeps it", () => {
    const folders = [
      mkdtempSync(join(tmpdir(), "murvela-keys-")),
      mkdtempSync(join(tmpdir(), "murvela-keys-")),
    ];
    try {
      const first = roomTokenSettings(folders[0]!, {});
      expect(first.apiSecret.length).toBeGreaterThanOrEqual(32);
      expect(statSync(join(folders[0]!, "livekit-secret")).mode & 0o777).toBe(0o600);
      expect(roomTokenSettings(folders[0]!, {}).apiSecret).toBe(first.apiSecret);
      expect(roomTokenSettings(folders[1]!, {}).apiSecret).not.toBe(first.apiSecret);
      expect(
        roomTokenSettings(folders[0]!, {
          MURVELA_LIVEKIT_API_SECRET: "do-ambiente",
          MURVELA_LIVEKIT_API_KEY: "k",
          MURVELA_LIVEKIT_URL: "wss://midia.exemplo",
        }),
      ).toEqual({ livekitUrl: "wss://midia.exemplo", apiKey: "k", apiSecret: "do-ambiente" });
    } finally {
      for (const folder of folders) rmSync(folder, { recursive: true, force: true });
    }
  });
});

describe("the media server's word", () => {
  /** A webhook as the media server signs it: a token of the shared key carrying the body's SHA-256. */
  const hook = (
    event: string,
    roomId: string,
    identity: string,
    sign = { secret: "segredo-de-teste", body: "" },
  ) => {
    const body = JSON.stringify({ event, room: { name: roomId }, participant: { identity } });
    const authorization = webhookAuthorization(
      { apiKey: "chave", apiSecret: sign.secret },
      sign.body || body,
    );
    return env.service.request("POST", "/media/webhook", {
      body,
      headers: { "content-type": "application/webhook+json", authorization },
    });
  };

  it("takes out of the room whoever the media server lost, and shows them back when they return", async () => {
    const { ana, beto, sala, outra } = await room();
    const a = await env.connect(ana.token);
    const b = await env.connect(beto.token);
    enter(b, sala);
    await a.next("voice:state", (v) => v.roomId === sala);

    // Only a body signed with the media server's key, and unchanged, counts.
    expect((await hook("participant_left", sala, beto.userId, { secret: "outro", body: "" })).status).toBe(
      401,
    );
    expect(
      (await hook("participant_left", sala, beto.userId, { secret: "segredo-de-teste", body: "{}" })).status,
    ).toBe(401);
    // Leaving another room, or a screen share's leaving, says nothing of this seat.
    expect((await hook("participant_left", outra, beto.userId)).status).toBe(204);
    expect((await hook("participant_left", sala, `${beto.userId}#screen`)).status).toBe(204);
    expect(await a.untakenTypes()).not.toContain("voice:state");

    expect((await hook("participant_left", sala, beto.userId)).status).toBe(204);
    expect(await a.next("voice:state")).toMatchObject({ userId: beto.userId, roomId: null });
    expect((await hook("participant_joined", sala, beto.userId)).status).toBe(204);
    expect(await a.next("voice:state")).toMatchObject({ userId: beto.userId, roomId: sala });

    // The device that comes back takes the seat without being told it was taken over, and keeps it.
    enter(b, sala);
    state(b, { muted: true });
    expect(await a.next("voice:state")).toMatchObject({ userId: beto.userId, roomId: sala, muted: false });
    expect(await a.next("voice:state")).toMatchObject({ userId: beto.userId, roomId: sala, muted: true });
    expect(await b.untakenTypes()).not.toContain("voice:takeover");
    // Joining another room while a device holds a seat is that device's business.
    expect((await hook("participant_joined", outra, beto.userId)).status).toBe(204);
    expect(await a.untakenTypes()).not.toContain("voice:state");
  });
});
