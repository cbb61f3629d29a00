import { describe, expect, it } from "vitest";
import { clientMessages, serverMessages } from "../../core/gateway-messages.ts";
import { gameClientFrames, gameServerFrames, registerGameFrames } from "./frames.ts";

registerGameFrames();

describe("the game's frames", () => {
  it("join the catalogues once, eighteen to the service and twenty back", () => {
    registerGameFrames();
    expect(gameClientFrames).toHaveLength(18);
    expect(gameServerFrames).toHaveLength(20);
    for (const schema of gameClientFrames) expect(clientMessages.has(schema.shape.t.value)).toBe(true);
    for (const schema of gameServerFrames) expect(serverMessages.has(schema.shape.t.value)).toBe(true);
  });

  const hit = { id: "m1", damage: 5 };
  it.each([
    ["speech of spaces only", { t: "dravon:say", d: { text: "    " } }, false],
    [
      "speech of 120 characters after trimming",
      { t: "dravon:say", d: { text: `  ${"a".repeat(120)}  ` } },
      true,
    ],
    ["speech of 121 characters", { t: "dravon:say", d: { text: "a".repeat(121) } }, false],
    ["note 63", { t: "dravon:play", d: { itemId: "carried:ocarina", note: 63 } }, true],
    ["note 64", { t: "dravon:play", d: { itemId: "p1", note: 64 } }, false],
    ["seed 2^31 - 1", { t: "dravon:strike", d: { power: "wave", seed: 2 ** 31 - 1 } }, true],
    ["seed 2^31", { t: "dravon:strike", d: { seed: 2 ** 31 } }, false],
    ["24 hits", { t: "arena:hit", d: { hits: Array(24).fill(hit) } }, true],
    ["25 hits", { t: "arena:hit", d: { hits: Array(25).fill(hit) } }, false],
    ["no hits", { t: "arena:hit", d: { hits: [] } }, false],
    ["damage 21", { t: "arena:hit", d: { hits: [{ id: "m1", damage: 21 }] } }, false],
    ["a move to 64", { t: "dravon:move", d: { x: 64, y: -1 } }, true],
    ["a move past 64", { t: "dravon:move", d: { x: 64.5, y: 0 } }, false],
    ["a leave without payload", { t: "dravon:leave" }, true],
    ["a horde", { t: "arena:spawn", d: { kind: "horde" } }, true],
    ["a dragon", { t: "arena:spawn", d: { kind: "dragon" } }, false],
  ])("client frame: %s", (_name, value, valid) => {
    expect(clientMessages.parse(value) !== null).toBe(valid);
  });

  it("fills the stated defaults of a room state and an arena state", () => {
    const state = serverMessages.parse({
      t: "dravon:state",
      d: { ownerId: "u1", ownerName: "Ana", layout: "cozy", items: [], occupants: [] },
    });
    expect(state?.d).toMatchObject({ theme: "cabin", litOff: [], land: 0 });
    expect(clientMessages.parse({ t: "dravon:leave" })?.d).toEqual({});
    const arena = serverMessages.parse({ t: "arena:state", d: { ownerId: "place:arena", monsters: [] } });
    expect(arena?.d).toEqual({ ownerId: "place:arena", monsters: [], boss: null, stage: 0, cleared: false });
  });
});
