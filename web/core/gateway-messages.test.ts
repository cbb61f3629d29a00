import { describe, expect, it } from "vitest";
import { z } from "zod";
import {
  FrameCatalogue,
  clientMessages,
  frame,
  serverFrameSchemas,
  serverMessages,
} from "./gateway-messages.ts";

const user = { id: "u1", name: "Ana" };
const ready = { user, servers: [], presence: { u1: "online" }, voiceStates: [], heartbeatIntervalMs: 30000 };

describe("server messages", () => {
  it("fills the defaults of ready", () => {
    expect(serverMessages.parse({ t: "ready", d: ready })).toEqual({
      t: "ready",
      d: {
        ...ready,
        games: {},
        blocks: [],
        globalChat: false,
        dms: [],
        friends: { friends: [], incoming: [], outgoing: [] },
        unread: {},
        mentions: {},
        musicAccess: false,
      },
    });
  });

  it.each([
    ["a ready without heartbeatIntervalMs", { t: "ready", d: { ...ready, heartbeatIntervalMs: undefined } }],
    ["a moderation ban", { t: "moderation", d: { serverId: "s", action: "ban", byName: "Bia" } }],
    ["a moderation promote", { t: "moderation", d: { serverId: "s", action: "promote", byName: "Bia" } }],
    ["an unknown type", { t: "server:exploded", d: {} }],
    ["a frame without payload", { t: "pong" }],
    [
      "a presence with a status only the user picks",
      { t: "presence:update", d: { userId: "u", status: "invisible" } },
    ],
    ["no frame at all", "ready"],
    ["null", null],
  ])("drops %s", (_name, value) => {
    expect(serverMessages.parse(value)).toBeNull();
  });

  it("drops unknown keys of the frame and of its payload", () => {
    expect(serverMessages.parse({ t: "pong", d: { t: 5, x: 1 }, extra: true })).toEqual({
      t: "pong",
      d: { t: 5 },
    });
  });

  it("takes a voice state as its whole payload", () => {
    const d = { userId: "u", roomId: null, muted: false, deafened: true, sharing: false };
    expect(serverMessages.parse({ t: "voice:state", d })).toEqual({ t: "voice:state", d });
  });

  it("has one schema per type", () => {
    const types = serverFrameSchemas.map((s) => s.shape.t.value);
    expect(new Set(types).size).toBe(types.length);
  });
});

describe("client messages", () => {
  it.each([
    [{ t: "hello", d: { token: "tok", deviceId: "d".repeat(64) } }, true],
    [{ t: "hello", d: { token: "" } }, false],
    [{ t: "hello", d: { token: "tok", deviceId: "d".repeat(65) } }, false],
    [{ t: "voice:leave", d: {} }, true],
    [{ t: "message:send", d: { channelId: "c", content: "  oi ", nonce: "n" } }, true],
    [{ t: "message:send", d: { channelId: "c", content: "   ", nonce: "n" } }, false],
    [{ t: "message:send", d: { channelId: "c", content: "x".repeat(2001), nonce: "n" } }, false],
    [{ t: "game:set", d: { name: null } }, true],
    [{ t: "game:set", d: { name: "   " } }, false],
    [{ t: "presence:set", d: { status: "invisible" } }, true],
    [{ t: "presence:set", d: { status: "offline" } }, false],
  ])("%j valid: %s", (value, ok) => {
    expect(clientMessages.parse(value) !== null).toBe(ok);
  });

  it("trims what the service receives", () => {
    expect(
      clientMessages.parse({ t: "message:send", d: { channelId: "c", content: " oi ", nonce: "n" } }),
    ).toEqual({
      t: "message:send",
      d: { channelId: "c", content: "oi", nonce: "n" },
    });
  });
});

describe("FrameCatalogue", () => {
  it("takes frame types added later and refuses a type twice", () => {
    const catalogue = new FrameCatalogue([frame("ping", z.object({ t: z.number() }))]);
    catalogue.add(frame("dravon:said", z.object({ ownerId: z.string(), text: z.string() })));
    expect(catalogue.parse({ t: "dravon:said", d: { ownerId: "o", text: "miau" } })).toEqual({
      t: "dravon:said",
      d: { ownerId: "o", text: "miau" },
    });
    expect(catalogue.parse({ t: "dravon:said", d: { ownerId: "o" } })).toBeNull();
    expect(() => catalogue.add(frame("ping", z.object({})))).toThrow(/already/);
  });
});
