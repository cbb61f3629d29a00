import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "../lib/browser.ts";
import { serveGallery, type GalleryServer } from "../lib/gallery-build.ts";
import { matchGolden, pngOfDataUrl } from "../lib/goldens.ts";
import { artifactsDir } from "../lib/paths.ts";

// The game's drawing in Debian's chromium (software rendering), through the development page that shows every
// atlas and two whole frames at a frozen instant. The atlases are whole-pixel art: they must equal their goldens
// exactly. The frames hold gradients and alpha, which may round differently: a tenth of a percent may differ.

let gallery: GalleryServer;
let browser: Browser;
let page: Page;
const pageErrors: string[] = [];
const shots = join(artifactsDir, "game");

async function openGallery(query = ""): Promise<Page> {
  const context = await browser.newContext({
    viewport: { width: 1400, height: 900 },
  });
  const opened = await context.newPage();
  opened.on("pageerror", (error) => pageErrors.push(error.message));
  await opened.goto(`${gallery.url}${query}`);
  await opened.waitForFunction(() => window.__gameGallery?.ready, null, {
    timeout: 180_000,
    polling: 250,
  });
  return opened;
}

beforeAll(async () => {
  [gallery, browser] = await Promise.all([
    serveGallery("game-gallery.html"),
    launchChromium(),
  ]);
  page = await openGallery();
  await mkdir(shots, { recursive: true });
}, 240_000);

afterAll(async () => {
  await browser?.close();
  await gallery?.stop();
});

interface GalleryState {
  ready: boolean;
  atlases: string[];
  frames: string[];
  buildMs: number;
  canvas(name: string): HTMLCanvasElement | undefined;
}

declare global {
  interface Window {
    __gameGallery?: GalleryState;
    __game?: unknown;
    __gameSounds?: {
      names: string[];
      probe(
        name: string,
        seconds?: number,
      ): Promise<{ peak: number; rms: number; frequency: number }>;
    };
  }
}

const canvasPng = async (from: Page, name: string) =>
  pngOfDataUrl(
    await from.evaluate(
      (n) => window.__gameGallery!.canvas(n)!.toDataURL("image/png"),
      name,
    ),
  );

describe("game drawing in chromium", () => {
  it("loads the page without errors", async () => {
    const state = await page.evaluate(() => window.__gameGallery!);
    expect(state.atlases.length).toBeGreaterThan(10);
    expect(pageErrors).toEqual([]);
  });

  it("draws every atlas exactly as its golden", async () => {
    const names = await page.evaluate(() => window.__gameGallery!.atlases);
    const failures: string[] = [];
    for (const name of names) {
      const png = await canvasPng(page, name);
      await writeFile(join(shots, `${name}.png`), png);
      const result = await matchGolden(`game/${name}`, png);
      if (result.differing > 0)
        failures.push(
          `${name}: ${result.differing} of ${result.total} pixels differ`,
        );
    }
    expect(failures).toEqual([]);
  }, 180_000);

  it("composes the plaza by day, the dungeon at night and the fight at two instants within 0.1 % of their goldens", async () => {
    const names = await page.evaluate(() => window.__gameGallery!.frames);
    expect(names).toEqual([
      "frame-plaza-day",
      "frame-dungeon-night",
      "frame-fight-2700",
      "frame-fight-3150",
    ]);
    for (const name of names) {
      const png = await canvasPng(page, name);
      await writeFile(join(shots, `${name}.png`), png);
      const result = await matchGolden(`game/${name}`, png, {
        threshold: 0.05,
      });
      expect(result.differing, `${name} differs`).toBeLessThanOrEqual(
        result.total * 0.001,
      );
    }
  });

  it("comes out the same backdrop, byte for byte, on a second load of the page", async () => {
    // drawn alone this time: nothing else drawn before may change it
    const again = await openGallery("?part=backdrops");
    for (const name of ["backdrop-land", "backdrop-cave"]) {
      expect(
        (await canvasPng(again, name)).equals(await canvasPng(page, name)),
        name,
      ).toBe(true);
    }
    await again.context().close();
  });
});

// The probes run in the page over its renderers and read the canvases the browser holds.
/* eslint-disable @typescript-eslint/no-explicit-any -- the page's modules are untyped on this side */
type Game = any;

describe("cat sprite probes", () => {
  it("puts the head, nose, eyes, blink lines and collar on the pixels they are given", async () => {
    const probe = await page.evaluate(() => {
      const { look } = window.__game as Game;
      const base = {
        fur: "orange",
        pattern: "solid",
        eyes: "green",
        hat: "none",
        outfit: "none",
        eyeShape: "round",
        ears: "pointy",
        tail: "plain",
        collar: "red",
      };
      const colour = (image: any, x: number, y: number) => {
        const [r, g, b, a] = image.canvas
          .getContext("2d")
          .getImageData(x, y, 1, 1).data;
        return a
          ? "#" + ((r << 16) | (g << 8) | b).toString(16).padStart(6, "0")
          : null;
      };
      const at = (image: any, points: [number, number][]) =>
        points.map(([x, y]) => colour(image, x, y));
      const cat = look.catSprite(base, "stand");
      const head = [];
      for (let y = 10; y <= 17; y++) {
        const c = y - 14;
        const d = Math.round(7 * Math.sqrt(Math.max(0, 1 - (c * c) / 36.5)));
        head.push(
          at(cat, [
            [11 - d, y],
            [12 - d, y],
            [12 + d, y],
            [13 + d, y],
          ]),
        );
      }
      const wide = look.catSprite({ ...base, eyeShape: "wide" }, "stand");
      const blink = look.catSprite(base, "stand", false, false, true);
      const bell = look.catSprite({ ...base, collar: "bell" }, "stand");
      return {
        head,
        nose: at(cat, [
          [12, 16],
          [13, 16],
        ]),
        round: at(cat, [
          [9, 13],
          [15, 13],
        ]),
        wide: at(wide, [
          [8, 13],
          [15, 13],
        ]),
        blink: at(blink, [
          [9, 14],
          [10, 14],
          [15, 14],
          [16, 14],
          [9, 13],
          [10, 15],
        ]),
        collar: at(cat, [
          [9, 20],
          [10, 20],
          [14, 20],
          [15, 20],
        ]),
        bell: at(bell, [
          [12, 21],
          [13, 21],
          [12, 22],
          [13, 22],
        ]),
      };
    });
    const fur = "#e8913a";
    expect(probe.head).toEqual(Array(8).fill(["#1c1622", fur, fur, "#1c1622"]));
    expect(probe.nose).toEqual(["#f29bb0", "#f29bb0"]);
    expect(probe.round).toEqual(["#fbf8f1", "#fbf8f1"]);
    expect(probe.wide).toEqual(["#fbf8f1", "#fbf8f1"]);
    expect(probe.blink).toEqual([
      "#1e1a26",
      "#1e1a26",
      "#1e1a26",
      "#1e1a26",
      fur,
      fur,
    ]);
    expect(probe.collar).toEqual(Array(4).fill("#d92d2d"));
    expect(probe.bell).toEqual(["#f2cf4a", "#f2cf4a", "#b98a2a", "#f2cf4a"]);
  });

  it("outlines only next to opaque pixels, mirrors on flip and cuts the portrait from the sprite", async () => {
    const probe = await page.evaluate(() => {
      const { look } = window.__game as Game;
      const pixels = (image: any) =>
        image.canvas
          .getContext("2d")
          .getImageData(0, 0, image.width, image.height).data;
      const outfits = [
        "none",
        "shadow",
        "bat",
        "gerald",
        "monarch",
        "umbra",
        "fireTunic",
        "forestTunic",
        "waterTunic",
      ];
      const faults: string[] = [];
      let mirrors = 0;
      let portraits = 0;
      for (const outfit of outfits) {
        const cat = {
          fur: "gray",
          pattern: "tabby",
          eyes: "blue",
          hat: "santa",
          outfit,
          eyeShape: "round",
          ears: "tufted",
          tail: "fluffy",
          collar: "bell",
        };
        for (const pose of ["stand", "sit", "walk-a"]) {
          for (const back of [false, true]) {
            const sprite = look.catSprite(cat, pose, back, false, false, 1);
            const data = pixels(sprite);
            const w = sprite.width;
            const h = sprite.height;
            const isOutline = (i: number) =>
              data[i * 4 + 3] === 255 &&
              data[i * 4] === 0x1c &&
              data[i * 4 + 1] === 0x16 &&
              data[i * 4 + 2] === 0x22;
            const body = (x: number, y: number) =>
              x >= 0 &&
              y >= 0 &&
              x < w &&
              y < h &&
              data[(y * w + x) * 4 + 3] > 0 &&
              !isOutline(y * w + x);
            for (let y = 0; y < h; y++) {
              for (let x = 0; x < w; x++) {
                const i = y * w + x;
                const touches =
                  body(x - 1, y) ||
                  body(x + 1, y) ||
                  body(x, y - 1) ||
                  body(x, y + 1);
                if (isOutline(i) && !touches)
                  faults.push(
                    `${outfit} ${pose} ${back}: stray outline at ${x},${y}`,
                  );
                if (data[i * 4 + 3] === 0 && touches)
                  faults.push(
                    `${outfit} ${pose} ${back}: no outline at ${x},${y}`,
                  );
              }
            }
            const flipped = pixels(
              look.catSprite(cat, pose, back, true, false, 1),
            );
            let same = true;
            for (let y = 0; y < h; y++) {
              for (let x = 0; x < w; x++) {
                for (let c = 0; c < 4; c++)
                  if (
                    flipped[(y * w + x) * 4 + c] !==
                    data[(y * w + w - 1 - x) * 4 + c]
                  )
                    same = false;
              }
            }
            if (same) mirrors++;
          }
        }
        const portrait = look.catPortrait(cat);
        const cut = look
          .catSprite(cat, "stand")
          .canvas.getContext("2d")
          .getImageData(2, 0, 20, 21).data;
        if (
          String(pixels(portrait)) === String(cut) &&
          portrait.width === 20 &&
          portrait.height === 21
        )
          portraits++;
      }
      return { faults, mirrors, portraits };
    });
    expect(probe.faults).toEqual([]);
    expect(probe.mirrors).toBe(9 * 3 * 2);
    expect(probe.portraits).toBe(9);
  });
});

/** Head room by kind (24 for every kind not listed). */
const headRooms: [number, string[]][] = [
  [62, ["tree", "cattree", "pine"]],
  [60, ["palm"]],
  [58, ["darkthrone"]],
  [50, ["banner"]],
  [48, ["portal"]],
  [46, ["lamp", "watcher", "trailhead"]],
  [44, ["fireplace", "candelabra", "signpost"]],
  [42, ["bookshelf", "gargoyle", "stonegate"]],
  [40, ["snowman", "throne", "pedestal", "cabinboard", "shopstall"]],
  [38, ["guitar"]],
  [36, ["scratcher", "stove", "brazier"]],
  [34, ["tv", "plant", "fountain", "npcbuilder", "npcseller", "npcguide"]],
  [30, ["piano", "aquarium", "crystal", "notestone"]],
  [24, ["ocarina"]],
];

describe("furniture sprite probes", () => {
  it("makes every canvas 36 × (H + 18) and rotations 1 and 3 the mirrors of 0 and 2", async () => {
    const probe = await page.evaluate(() => {
      const { furniture, kinds } = window.__game as Game;
      const pixels = (image: any) =>
        image.canvas
          .getContext("2d")
          .getImageData(0, 0, image.width, image.height).data;
      const mirror = (a: any, b: any) => {
        if (!a || !b) return a === b;
        const p = pixels(a);
        const q = pixels(b);
        const w = a.width;
        for (let y = 0; y < a.height; y++) {
          for (let x = 0; x < w; x++) {
            for (let c = 0; c < 4; c++)
              if (p[(y * w + x) * 4 + c] !== q[(y * w + w - 1 - x) * 4 + c])
                return false;
          }
        }
        return true;
      };
      const sizes: Record<string, [number, number]> = {};
      const notMirrored: string[] = [];
      for (const kind of kinds as string[]) {
        const frames = kind === "brazier" || kind === "pot" ? [0, 2] : [0];
        for (const frame of frames) {
          const [r0, r1, r2, r3] = [0, 1, 2, 3].map((rot) =>
            furniture.furnitureSprite(kind, rot, frame),
          );
          sizes[kind] = [r0.image.canvas.width, r0.image.canvas.height];
          if (kind.startsWith("npc") || furniture.connects(kind)) continue;
          if (!mirror(r0.image, r1.image) || !mirror(r0.front, r1.front))
            notMirrored.push(`${kind} 1`);
          if (!mirror(r2.image, r3.image) || !mirror(r2.front, r3.front))
            notMirrored.push(`${kind} 3`);
        }
      }
      return { sizes, notMirrored };
    });
    const expected: Record<string, [number, number]> = {};
    for (const kind of Object.keys(probe.sizes)) {
      const h = headRooms.find(([, kinds]) => kinds.includes(kind))?.[0] ?? 24;
      expected[kind] = [36, h + 18];
    }
    expect(Object.keys(probe.sizes)).toHaveLength(60);
    expect(probe.sizes).toEqual(expected);
    expect(probe.notMirrored).toEqual([]);
  });

  it("leaves a rug's border open towards a rug and keeps it towards a deck", async () => {
    const probe = await page.evaluate(() => {
      const { furniture, pieces } = window.__game as Game;
      const colour = (image: any, x: number, y: number) => {
        const [r, g, b, a] = image.canvas
          .getContext("2d")
          .getImageData(x, y, 1, 1).data;
        return a
          ? "#" + ((r << 16) | (g << 8) | b).toString(16).padStart(6, "0")
          : null;
      };
      const piece = (kind: string, x: number) => ({
        id: `${kind}${x}`,
        kind,
        x,
        y: 0,
        rot: 0,
      });
      const withRug = pieces
        .pieceJoins([piece("rug", 0), piece("rug", 1)])
        .get("rug0");
      const withDeck = pieces
        .pieceJoins([piece("rug", 0), piece("deck", 1)])
        .get("rug0");
      // row 11 of the diamond (y = 24 + 11) ends on the edge towards x + 1: outline at 26 and 27, border inside
      const edge = (joins: number) => {
        const image = furniture.furnitureSprite("rug", 0, 0, joins).image;
        return [
          colour(image, 25, 35),
          colour(image, 26, 35),
          colour(image, 27, 35),
        ];
      };
      return { withRug, withDeck, open: edge(withRug), kept: edge(withDeck) };
    });
    expect([probe.withRug, probe.withDeck]).toEqual([2, 0]);
    expect(probe.open).toEqual(["#a8404c", "#a8404c", "#a8404c"]);
    expect(probe.kept).toEqual(["#8f3440", "#1c1622", "#1c1622"]);
  });

  it("hits a piece exactly where its sprite's canvas is opaque", async () => {
    const misses = await page.evaluate(() => {
      const { furniture, iso, pieces } = window.__game as Game;
      const room = iso.roomGeometry("cozy");
      const list = [
        { id: "a", kind: "sofa", x: 4, y: 4, rot: 2 },
        { id: "b", kind: "lamp", x: 2, y: 6, rot: 0 },
        { id: "c", kind: "tree", x: 6, y: 2, rot: 1 },
        { id: "d", kind: "npcguide", x: 7, y: 7, rot: 0 },
      ];
      const out: string[] = [];
      for (const item of list) {
        const frame = pieces.pieceFrame(item, 0);
        const sprite = furniture.furnitureSprite(item.kind, item.rot, frame);
        const w = sprite.image.width;
        const h = sprite.image.height;
        const read = (image: any) =>
          image?.canvas.getContext("2d").getImageData(0, 0, w, h).data ?? null;
        const base = read(sprite.image);
        const front = read(sprite.front);
        const top = room.project(item.x, item.y);
        const left = top.x - sprite.anchorX;
        const upper = top.y - sprite.anchorY;
        for (let y = -2; y < h + 2; y++) {
          for (let x = -2; x < w + 2; x++) {
            const inside = x >= 0 && y >= 0 && x < w && y < h;
            const opaque =
              inside &&
              (base[(y * w + x) * 4 + 3] > 0 ||
                (front !== null && front[(y * w + x) * 4 + 3] > 0));
            if (
              pieces.hitsPiece(
                room,
                item,
                left + x + 0.5,
                upper + y + 0.5,
                0,
                0,
                frame,
              ) !== opaque
            ) {
              out.push(`${item.kind} ${x},${y}`);
            }
          }
        }
      }
      return out;
    });
    expect(misses).toEqual([]);
  });
});

it("renders every instrument and effect offline: none silent, none clipping, and A4 near 440 Hz", async () => {
  const probes = await page.evaluate(async () => {
    const sounds = window.__gameSounds!;
    const out: Record<
      string,
      { peak: number; rms: number; frequency: number }
    > = {};
    for (const name of sounds.names)
      out[name] = await sounds.probe(name, name === "beam" ? 2.6 : 1.2);
    return out;
  });
  expect(Object.keys(probes).length).toBeGreaterThan(30);
  for (const [name, probe] of Object.entries(probes)) {
    expect(probe.peak, name).toBeGreaterThan(0.005);
    expect(probe.peak, name).toBeLessThanOrEqual(1);
  }
  // keys note 9 above middle C is A4; the ocarina's is a pure sine
  expect(probes["keys-9"].frequency).toBeGreaterThan(430);
  expect(probes["keys-9"].frequency).toBeLessThan(450);
  expect(probes["ocarina-9"].frequency).toBeGreaterThan(430);
  expect(probes["ocarina-9"].frequency).toBeLessThan(450);
});
