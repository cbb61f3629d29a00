import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { CatLook, Occupant, RoomItem } from "../core/records.ts";
import { asContext, RecordingContext, recordCanvases } from "../render/testing/recording-context.ts";
import { setCanvasMaker } from "../look/pixel-canvas.ts";
import { gamePlaces } from "../core/places.ts";
import { bob } from "../render/compose.ts";
import { topHeight } from "../render/furniture-sprite.ts";
import { roomGeometry } from "../render/iso.ts";
import { setUiScale } from "../../shell/styles/ui-scale.ts";
import { GameWorld, type WorldOptions } from "./game-world.ts";

const look: CatLook = {
  fur: "orange",
  pattern: "tabby",
  eyes: "green",
  hat: "none",
  outfit: "none",
  eyeShape: "round",
  ears: "pointy",
  tail: "plain",
  collar: "none",
};
const cat = (userId: string, x: number, y: number, name = userId): Occupant => ({ userId, name, x, y, look });
const piece = (id: string, kind: RoomItem["kind"], x: number, y: number, rot = 0): RoomItem => ({
  id,
  kind,
  x,
  y,
  rot,
});

beforeAll(() => recordCanvases());
afterAll(() => setCanvasMaker(null));

class Harness {
  t = 1_000;
  pending: (() => void) | null = null;
  focused = true;
  readonly calls = {
    walk: [] as [number, number][],
    decorate: [] as [number, number][],
    use: [] as string[],
    inspect: [] as string[],
    warp: [] as [number, number][],
    door: [] as [number, number][],
    zoom: [] as { scale: number; min: number; max: number; fit: number }[],
  };
  readonly world: GameWorld;
  readonly overlay: HTMLElement;

  constructor(extra: Partial<WorldOptions> = {}) {
    const canvas = document.createElement("canvas");
    this.overlay = document.createElement("div");
    document.body.append(canvas, this.overlay);
    vi.spyOn(document, "hasFocus").mockImplementation(() => this.focused);
    this.world = new GameWorld({
      canvas,
      overlay: this.overlay,
      selfId: "me",
      festive: false,
      seed: "room",
      context: asContext(new RecordingContext(canvas)),
      now: () => this.t,
      wallClock: () => Date.UTC(2026, 5, 1, 15),
      random: () => 0.5,
      frames: { request: (cb) => ((this.pending = cb), 1), cancel: () => (this.pending = null) },
      ...extra,
    });
    this.world.events.subscribe((event) => {
      if (event.type === "walked") this.calls.walk.push([event.x, event.y]);
      if (event.type === "decorate") this.calls.decorate.push([event.x, event.y]);
      if (event.type === "picked") this.calls.use.push(event.piece.id);
      if (event.type === "inspected") this.calls.inspect.push(event.piece.id);
      if (event.type === "warped") this.calls.warp.push([event.x, event.y]);
      if (event.type === "door") this.calls.door.push([event.x, event.y]);
      if (event.type === "zoomed") this.calls.zoom.push(event.view);
    });
  }

  /** Runs display frames every `step` ms for `ms`; answers how many were drawn. */
  frames(ms: number, step = 1000 / 60): number {
    const before = this.world.draws;
    const end = this.t + ms;
    while (this.t < end - 1e-6) {
      this.pending?.();
      this.t += step;
    }
    return this.world.draws - before;
  }

  /** Updates in steps of 50 ms without drawing. */
  run(ms: number): void {
    for (let left = ms; left > 0; left -= 50) {
      this.t += Math.min(50, left);
      this.world.update(Math.min(50, left) / 1000, this.t);
    }
  }
}

let h: Harness;
beforeEach(() => {
  document.body.replaceChildren();
  vi.restoreAllMocks();
});

describe("clicks", () => {
  const items = [
    piece("sofa", "sofa", 3, 3),
    piece("stove", "stove", 6, 2),
    piece("shelf", "bookshelf", 2, 7),
    piece("wall1", "bookshelf", 7, 6),
    piece("wall2", "bookshelf", 8, 5),
    piece("wall3", "bookshelf", 9, 6),
    piece("wall4", "bookshelf", 8, 7),
    piece("walled", "cushion", 8, 6),
  ];
  beforeEach(() => {
    h = new Harness();
    h.world.setRoom("cozy", items);
    h.world.setOccupants([cat("me", 1, 1)]);
  });

  it.each([
    ["a mouse click on plain floor does not move the cat", { x: 5, y: 5 }, "mouse", []],
    ["a touch tap on plain floor walks there", { x: 5, y: 5 }, "touch", [[5, 5]]],
    ["a mouse click on a free seat walks there", { x: 3, y: 3 }, "mouse", [[3, 3]]],
  ] as const)("%s", (_, tile, type, walked) => {
    h.world.clickTile(tile, type);
    expect(h.calls.walk).toEqual(walked);
    if (walked.length === 0) expect(h.world.catState("me")).toMatchObject({ x: 1, y: 1, path: [] });
    else expect(h.world.catState("me")!.path.at(-1)).toEqual(tile);
  });

  it("a tap on a walled-in seat puts the own cat there at once, and reports it", () => {
    h.world.clickTile({ x: 8, y: 6 }, "touch");
    expect(h.world.catState("me")).toMatchObject({ x: 8, y: 6, path: [] });
    expect(h.calls.walk).toEqual([[8, 6]]);
  });

  it("a station is used, another solid piece inspected, and decorating takes every floor click", () => {
    h.world.clickTile({ x: 6, y: 2 });
    h.world.clickTile({ x: 2, y: 7 });
    expect(h.calls.use).toEqual(["stove"]);
    expect(h.calls.inspect).toEqual(["shelf"]);
    h.world.setDecorating(true);
    h.world.clickTile({ x: 2, y: 7 });
    h.world.clickTile({ x: 4, y: 4 });
    expect(h.calls.decorate).toEqual([
      [2, 7],
      [4, 4],
    ]);
    expect(h.calls.walk).toEqual([]);
  });

  it("the arrow over a story target is drawn in front of all, so it takes the pointer for its piece", () => {
    // the third singing stone stands behind a pine in the forest
    const forest = gamePlaces.find((place) => place.ownerId === "place:forest")!;
    h.world.setRoom(forest.layout, [...forest.items]);
    h.world.setOccupants([cat("me", 6, 9)]);
    const stone = forest.items.find((item) => item.id === "stone3")!;
    const c = roomGeometry(forest.layout).tileCenter(stone.x, stone.y);
    const [ox, oy] = [...h.world.world.style.transform.matchAll(/(-?[\d.]+)px/g)].map(
      (m) => Number(m[1]) / h.world.scale,
    );
    const arrow = {
      x: Math.round(c.x) + (ox ?? 0),
      y: Math.round(c.y) - topHeight(stone.kind) + 2 * bob(h.t) - 7 - 4 + (oy ?? 0),
    };
    expect(h.world.tileAtClient(arrow.x, arrow.y)).not.toEqual({ x: 6, y: 15 });
    h.world.setStory([], {}, ["stone3"]);
    expect(h.world.tileAtClient(arrow.x, arrow.y)).toEqual({ x: 6, y: 15 });
    h.world.clickTile(h.world.tileAtClient(arrow.x, arrow.y));
    expect(h.calls.inspect).toEqual(["stone3"]);
  });

  it("a seat another cat sits on sends the own cat to the nearest free tile beside it", () => {
    h.world.upsert(cat("bia", 3, 3));
    expect(h.world.seatTakenAt(3.2, 2.9)).toBe(true);
    h.world.clickTile({ x: 3, y: 3 });
    // of (3,4), (4,3), (2,3), (3,2) the shortest from (1,1) is (2,3), three steps like (3,2) but earlier in order
    expect(h.calls.walk).toEqual([[2, 3]]);
    expect(h.world.besideFor("sofa")).toEqual({ x: 2, y: 3 });
  });

  it("a remote cat with no path to its target is put there at once", () => {
    h.world.upsert(cat("bia", 1, 5));
    h.world.walk("bia", 8, 6);
    expect(h.world.catState("bia")).toMatchObject({ x: 8, y: 6, path: [] });
  });

  it("a walking cat arrives at 3.4 tiles a second and sits facing the seat", () => {
    h.world.clickTile({ x: 3, y: 3 });
    h.run(1000);
    const mid = h.world.catState("me")!;
    expect(Math.abs(mid.x - 1) + Math.abs(mid.y - 1)).toBeCloseTo(3.4, 5);
    h.run(500);
    expect(h.world.catState("me")).toMatchObject({ x: 3, y: 3, path: [], facing: "sw" });
  });
});

describe("clicks at every UI scale", () => {
  afterEach(() => setUiScale(1));

  // The page is zoomed by the UI scale: a pointer reports window pixels, while engines report an element's box in
  // window pixels (newer) or in the page's own units (the desktop's).
  it.each([
    [1, "window pixels"],
    [1.25, "window pixels"],
    [1.5, "window pixels"],
    [1, "page units"],
    [1.25, "page units"],
    [1.5, "page units"],
  ] as const)("at %s with boxes in %s a click picks the tile under the pointer", (ui, units) => {
    h = new Harness();
    h.world.setRoom("cozy", []);
    h.world.setOccupants([cat("me", 1, 1)]);
    h.world.resize(1000, 700);
    const zoom = h.world.scale;
    const canvas = document.querySelector("canvas")!;
    // the canvas sits 40 × 30 page units into the page, each of its pixels `zoom` units wide
    const page = { left: 40, top: 30, width: canvas.width * zoom, height: canvas.height * zoom };
    const k = units === "window pixels" ? ui : 1;
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      // the UI scale's probe is 100 units wide
      const probe = this !== canvas && (this as HTMLElement).style.width === "100px";
      const box = this === canvas ? page : { left: 0, top: 0, width: probe ? 100 : 0, height: 0 };
      const [x, y, width, height] = [box.left * k, box.top * k, box.width * k, box.height * k];
      return { x, y, left: x, top: y, width, height, right: x + width, bottom: y + height } as DOMRect;
    });
    setUiScale(ui);
    const [ox, oy] = [...h.world.world.style.transform.matchAll(/(-?[\d.]+)px/g)].map(
      (m) => Number(m[1]) / zoom,
    );
    const room = roomGeometry("cozy");
    for (const tile of [
      { x: 1, y: 8 },
      { x: 5, y: 5 },
      { x: 8, y: 2 },
      { x: 8, y: 8 },
    ]) {
      const c = room.tileCenter(tile.x, tile.y);
      const client = { x: (page.left + (c.x + ox) * zoom) * ui, y: (page.top + (c.y + oy) * zoom) * ui };
      expect(h.world.tileAtClient(client.x, client.y)).toEqual(tile);
    }
  });
});

describe("work at a piece", () => {
  it.each([
    ["another cat", "bia"],
    ["the own cat", "me"],
  ])("%s planting walks to the tile beside the pot, never into it", (_, who) => {
    h = new Harness();
    h.world.setRoom("cozy", [piece("pot", "pot", 5, 5)]);
    h.world.setOccupants([cat("me", 1, 1), cat("bia", 8, 5)]);
    h.world.act(who, "pot", "plant", 5, 5);
    h.run(5000);
    const state = h.world.catState(who)!;
    // the nearest free neighbour of the pot from where the cat stood, the same on every screen
    expect({ x: state.x, y: state.y }).toEqual(who === "me" ? { x: 4, y: 5 } : { x: 6, y: 5 });
    expect(h.calls.walk).toEqual([]);
  });
});

describe("doors", () => {
  beforeEach(() => {
    h = new Harness();
    // a cozy cabin with 14 tiles of land: the inside door tile is (0, 6), the land gate (5, 10)
    h.world.setRoom("cozy", [], "cabin", 14);
    h.world.setOccupants([cat("me", 0, 6)]);
  });

  it("steering into the wall on the door tile goes out; coming back waits for a step away past 0.8", () => {
    h.world.steer(-1, 0);
    h.run(50);
    expect(h.calls.door).toEqual([[5, 10]]);
    expect(h.world.catState("me")).toMatchObject({ x: 5, y: 10, facing: "sw" });
    // straight back up into the wall: not yet
    h.world.steer(0, -1);
    h.world.place("me", 5, 10.1);
    h.run(50);
    h.world.place("me", 5, 10.6);
    h.run(50);
    h.world.place("me", 5, 10.3);
    h.run(50);
    expect(h.calls.door).toHaveLength(1);
    h.world.place("me", 5, 11.2);
    h.run(50);
    h.world.place("me", 5, 10.3);
    h.run(50);
    expect(h.calls.door).toEqual([
      [5, 10],
      [1, 6],
    ]);
  });

  it("coming in through the door lands beside a cat standing at the entrance", () => {
    h.world.setOccupants([cat("me", 5, 11), cat("bia", 1, 6)], true);
    h.world.useDoor();
    h.run(50);
    expect(h.calls.door).toEqual([[2, 6]]);
    expect(h.world.catState("me")).toMatchObject({ x: 2, y: 6 });
  });

  it("E goes through within 1.3 tiles, and the door hint says which way", () => {
    h.world.place("me", 1.2, 6);
    h.run(50);
    const hint = h.overlay.querySelector<HTMLElement>(".mv-dravon-door")!;
    expect(hint.textContent).toBe("E  Entrar");
    expect(hint.style.display).toBe("");
    expect(h.world.useDoor()).toBe(true);
    h.run(50);
    expect(hint.textContent).toBe("E  Sair");
    h.world.place("me", 5, 12);
    h.run(50);
    expect(hint.style.display).toBe("none");
    expect(h.world.useDoor()).toBe(false);
  });
});

describe("portals", () => {
  it("stepping onto a portal moves the cat to the next, which does not send it back before it steps off", () => {
    h = new Harness();
    h.world.setRoom("cozy", [piece("a", "portal", 2, 2), piece("b", "portal", 7, 7)]);
    h.world.setOccupants([cat("me", 2, 4)]);
    h.world.clickTile({ x: 2, y: 2 }, "touch");
    h.run(1000);
    expect(h.calls.warp).toEqual([[7, 7]]);
    h.run(500);
    expect(h.calls.warp).toHaveLength(1);
    h.world.clickTile({ x: 7, y: 8 }, "touch");
    h.run(500);
    h.world.clickTile({ x: 7, y: 7 }, "touch");
    h.run(500);
    expect(h.calls.warp).toEqual([
      [7, 7],
      [2, 2],
    ]);
  });
});

describe("glide", () => {
  it.each([
    ["6 tiles away jumps there", 6, 6, 1],
    ["2 tiles away glides, at most three times the walking speed", 2, 10.2 * 0.05, 0],
  ])("a remote cat reported %s", (_, distance, firstStep, doneAfterOne) => {
    h = new Harness();
    h.world.setRoom("hall", []);
    h.world.setOccupants([cat("bia", 2, 2)]);
    h.world.walk("bia", 2 + distance + 0.5, 2);
    h.run(50);
    const state = h.world.catState("bia")!;
    expect(state.x - 2).toBeCloseTo(doneAfterOne ? distance + 0.5 : firstStep, 5);
    expect(state.glide === null).toBe(doneAfterOne === 1);
  });
});

describe("steering reports", () => {
  it("reports in hundredths at most every 100 ms, and once more when the keys are let go", () => {
    h = new Harness();
    h.world.setRoom("hall", []);
    h.world.setOccupants([cat("me", 5, 5)]);
    h.world.steer(1, 0);
    h.run(400);
    h.world.steer(0, 0);
    h.run(200);
    const times = h.calls.walk;
    expect(times.length).toBeGreaterThanOrEqual(3);
    expect(times.length).toBeLessThanOrEqual(5);
    for (const [x, y] of times) {
      expect(Math.round(x * 100) / 100).toBe(x);
      expect(Math.round(y * 100) / 100).toBe(y);
    }
    const end = h.world.catState("me")!;
    expect(times.at(-1)).toEqual([Math.round(end.x * 100) / 100, Math.round(end.y * 100) / 100]);
  });

  it("a steered cat does not walk into a solid piece", () => {
    h = new Harness();
    h.world.setRoom("hall", [piece("t", "table", 6, 5)]);
    h.world.setOccupants([cat("me", 5, 5)]);
    // screen right and up is +x on the grid
    h.world.steer(1, -1);
    h.run(1000);
    expect(h.world.catState("me")!.x).toBeLessThanOrEqual(5.2 + 1e-9);
  });
});

describe("bubbles", () => {
  it("the fifteenth bubble removes the oldest; a second bubble of a cat lifts its first", () => {
    h = new Harness();
    h.world.setRoom("cozy", []);
    h.world.setOccupants([cat("me", 1, 1), cat("bia", 4, 4, "Bia")]);
    h.world.say("bia", "oi");
    h.world.say("bia", "tudo bem?");
    const [first] = h.world.bubbles();
    expect(first.lift).toBe(22 + 4);
    expect(first.element.style.transform).toBe("translate(-50%, calc(-100% - 26px))");
    for (let i = 0; i < 13; i++) h.world.say("me", `fala ${i}`);
    const shown = h.world.bubbles();
    expect(shown).toHaveLength(14);
    expect(shown[0].element.textContent).toBe("Bia: tudo bem?");
    expect(h.overlay.querySelectorAll(".mv-dravon-bubble")).toHaveLength(14);
    h.run(6_500);
    expect(shown[0].element.style.opacity).toBe("0");
    h.run(600);
    expect(h.world.bubbles()).toHaveLength(0);
  });

  it("names and speech stay text, never markup", () => {
    h = new Harness();
    h.world.setRoom("cozy", []);
    const evil = "<img src=x onerror=alert(1)>";
    h.world.setOccupants([cat("me", 1, 1), cat("bia", 4, 4, evil)]);
    h.world.say("bia", evil);
    expect(h.overlay.querySelector("img")).toBeNull();
    expect(h.overlay.querySelector(".mv-dravon-bubble")!.textContent).toBe(`${evil}: ${evil}`);
    expect([...h.overlay.querySelectorAll(".mv-dravon-tag")].map((t) => t.textContent)).toContain(evil);
  });
});

describe("zoom", () => {
  it.each([
    ["fit 1 zooms over 1..6", 400, 300, 1, 1],
    ["fit 3 zooms over 2..6", 1000, 700, 3, 2],
  ])("a room whose %s", (_, width, height, fit, min) => {
    h = new Harness();
    h.world.setRoom("cozy", []);
    h.world.resize(width, height);
    expect(h.calls.zoom.at(-1)).toEqual({ scale: fit, min, max: 6, fit });
    for (let i = 0; i < 8; i++) h.world.zoomBy(-1);
    expect(h.world.scale).toBe(min);
    for (let i = 0; i < 8; i++) h.world.zoomBy(1);
    expect(h.world.scale).toBe(6);
  });

  it("choosing the fit again makes the zoom follow the fit on later resizes", () => {
    h = new Harness();
    h.world.setRoom("cozy", []);
    h.world.resize(1000, 700);
    h.world.zoomBy(1);
    h.world.resize(1000, 700);
    expect(h.world.scale).toBe(4);
    h.world.zoomBy(-1);
    h.world.resize(700, 500);
    expect(h.world.scale).toBe(2);
  });

  it("a wheel sum of 59 does not zoom; 60 zooms out one step", () => {
    h = new Harness();
    h.world.setRoom("cozy", []);
    h.world.resize(1000, 700);
    h.world.wheel(59);
    expect(h.world.scale).toBe(3);
    h.world.wheel(1);
    expect(h.world.scale).toBe(2);
  });
});

describe("frame rate", () => {
  it("an idle world draws 15 a second with focus, 4 without and none hidden; a walking cat brings every frame", () => {
    h = new Harness();
    h.world.setRoom("cozy", []);
    h.world.setOccupants([cat("me", 1, 1)]);
    h.frames(200);
    expect(h.frames(1000)).toBe(15);
    h.focused = false;
    expect(h.frames(1000)).toBe(4);
    h.world.clickTile({ x: 8, y: 8 }, "touch");
    expect(h.frames(500)).toBeGreaterThanOrEqual(29);
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    document.dispatchEvent(new Event("visibilitychange"));
    expect(h.frames(1000)).toBe(0);
    Object.defineProperty(document, "hidden", { configurable: true, get: () => false });
    document.dispatchEvent(new Event("visibilitychange"));
    expect(h.frames(100)).toBeGreaterThan(0);
  });

  it("keeps real time below 10 frames a second: a slow frame runs as many 0.1 s steps as it covers", () => {
    h = new Harness();
    h.world.setRoom("cozy", []);
    h.world.setOccupants([cat("me", 1, 1)]);
    h.frames(100);
    const steps: number[] = [];
    const update = h.world.update.bind(h.world);
    vi.spyOn(h.world, "update").mockImplementation((dt, now) => (steps.push(dt), update(dt, now)));
    h.world.clickTile({ x: 8, y: 1 }, "touch");
    h.pending?.();
    const before = h.world.catState("me")!.x;
    // one frame a second: the second after it has the cat 3.4 tiles on, as at any rate
    h.t += 1000;
    h.pending?.();
    expect(h.world.catState("me")!.x - before).toBeCloseTo(3.4, 5);
    expect(steps.length).toBeGreaterThanOrEqual(11);
    expect(Math.max(...steps)).toBeLessThanOrEqual(0.1 + 1e-9);
  });

  it("destroy stops the loop, removes the listeners and empties the overlay", () => {
    h = new Harness();
    h.world.setOccupants([cat("me", 1, 1)]);
    h.world.destroy();
    expect(h.world.running).toBe(false);
    expect(h.overlay.childElementCount).toBe(0);
    expect(h.frames(500)).toBe(0);
  });
});
