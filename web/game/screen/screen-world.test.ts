import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import type { OutgoingFrame } from "../../core/gateway-messages.ts";
import { LOBBY_ID } from "../core/places.ts";
import { setCanvasMaker } from "../look/pixel-canvas.ts";
import { recordCanvases } from "../render/testing/recording-context.ts";
import { GameWorld, type WorldEvent, type WorldOptions } from "../world/game-world.ts";
import type { ScreenPorts } from "./screen-state.ts";
import { FALL_NOTICE, makeRoomWorld } from "./screen-world.ts";

beforeAll(() => recordCanvases());
afterAll(() => setCanvasMaker(null));

function roomWorld() {
  const sent: OutgoingFrame[] = [];
  const notices: string[] = [];
  const sounds = { warpSound: vi.fn(), blowSound: vi.fn() };
  const ports = {
    send: (frame: OutgoingFrame) => (sent.push(frame), true),
    sounds,
    makeWorld: (options: WorldOptions) =>
      new GameWorld({ ...options, context: null, frames: { request: () => 0, cancel: () => undefined } }),
  } as unknown as ScreenPorts;
  const stage = {
    canvas: document.createElement("canvas"),
    overlay: document.createElement("div"),
    size: () => ({ width: 800, height: 600 }),
  };
  const { world } = makeRoomWorld(ports, stage, { ownId: "me", festive: false, room: LOBBY_ID }, (text) =>
    notices.push(text),
  );
  return { world, sent, notices, sounds };
}

describe("the room's world as the screen hears it", () => {
  it.each<[WorldEvent, OutgoingFrame[]]>([
    [{ type: "walked", x: 2, y: 3 }, [{ t: "dravon:move", d: { x: 2, y: 3 } }]],
    [{ type: "warped", x: 4, y: 1 }, [{ t: "dravon:move", d: { x: 4, y: 1, warp: true } }]],
    [{ type: "door", x: 0, y: 6 }, [{ t: "dravon:move", d: { x: 0, y: 6, door: true } }]],
    [{ type: "fell", x: 1, y: 6 }, [{ t: "dravon:move", d: { x: 1, y: 6, door: true } }]],
    [
      { type: "hits", hits: [{ id: "m1", damage: 9 }] },
      [{ t: "arena:hit", d: { hits: [{ id: "m1", damage: 9 }] } }],
    ],
    [{ type: "gate" }, [{ t: "arena:advance", d: {} }]],
    [{ type: "decorate", x: 1, y: 1 }, []],
    [{ type: "life", life: 40 }, []],
  ])("%j sends %j", (event, frames) => {
    const room = roomWorld();
    room.world.events.publish(event);
    expect(room.sent).toEqual(frames);
  });

  it("a portal plays the own warp, a fall is told, the boss's blow is heard", () => {
    const room = roomWorld();
    room.world.events.publish({ type: "warped", x: 4, y: 1 });
    expect(room.sounds.warpSound).toHaveBeenCalledWith(true);
    room.world.events.publish({ type: "fell", x: 1, y: 6 });
    expect(room.notices).toEqual([FALL_NOTICE]);
    room.world.events.publish({ type: "boss", event: "blow" });
    expect(room.sounds.blowSound).toHaveBeenCalledOnce();
  });

  it("a world taken down tells no one any more", () => {
    const room = roomWorld();
    room.world.destroy();
    room.world.events.publish({ type: "walked", x: 2, y: 3 });
    expect(room.sent).toEqual([]);
  });
});
