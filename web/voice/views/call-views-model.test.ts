import { describe, expect, it } from "vitest";
import type { Participant } from "../../core/session/derived.ts";
import { mayKick, roomLayout } from "./room-layout.ts";
import { shareLostNotice } from "./share-lost.ts";
import { statsText } from "./stats-line.ts";
import { tileWidthFor } from "./tile-grid.ts";
import { clickZoom, clampPan, movedBeyondSlop, wheelZoom, zoomTo, ZOOM_RESET } from "./zoom-pan-math.ts";

const person = (id: string, over: Partial<Participant> = {}): Participant => ({
  id,
  name: id,
  image: null,
  muted: false,
  deafened: false,
  sharing: false,
  isSelf: false,
  ...over,
});

describe("tile grid width", () => {
  it.each([
    // 4 tiles in 1000 × 600: two columns, limited by the columns' width.
    [4, 1000, 600, 493],
    // One tile in a wide, low box is limited by the height at 16:9.
    [1, 1000, 300, Math.floor(299 * (16 / 9))],
    [3, 1200, 400, Math.floor(Math.min((1199 - 24) / 3, 399 * (16 / 9)))],
    [0, 1000, 600, 0],
    [2, 0, 600, 0],
  ])("%i tiles in %i × %i → %i px", (count, w, h, width) => {
    expect(tileWidthFor(count, w, h)).toBe(width);
  });
});

describe("which tiles a room shows", () => {
  const cams = new Set(["cam", "both"]);
  const hasCamera = (id: string) => cams.has(id);

  it("three people without media are three avatar tiles", () => {
    const layout = roomLayout([person("a"), person("b"), person("c")], () => false, new Set());
    expect(layout.avatarsOnly).toBe(true);
    expect(layout.gridCount).toBe(3);
    expect(layout.quiet.map((p) => p.id)).toEqual(["a", "b", "c"]);
  });

  it("a camera takes a tile and the rest become chips; a sharer with a camera counts twice", () => {
    const layout = roomLayout(
      [person("a"), person("cam"), person("both", { sharing: true }), person("min", { sharing: true })],
      hasCamera,
      new Set(["min"]),
    );
    expect(layout.openStreams.map((p) => p.id)).toEqual(["both"]);
    expect(layout.minimised.map((p) => p.id)).toEqual(["min"]);
    expect(layout.cameras.map((p) => p.id)).toEqual(["cam", "both"]);
    expect(layout.quiet.map((p) => p.id)).toEqual(["a"]);
    expect(layout.gridCount).toBe(3);
    expect(layout.avatarsOnly).toBe(false);
  });
});

describe("kick on a tile", () => {
  const rights = { serverId: "s1", canModerate: true, canActOn: (id: string) => id !== "boss" };
  it.each([
    ["a moderator over someone below", person("x"), rights, true],
    ["never on the user's own tile", person("me", { isSelf: true }), rights, false],
    ["not in a conversation call", person("x"), { ...rights, serverId: null }, false],
    ["not without the moderate right", person("x"), { ...rights, canModerate: false }, false],
    ["not over someone of higher rank", person("boss"), rights, false],
  ])("%s", (_what, p, r, offered) => {
    expect(mayKick(p, r)).toBe(offered);
  });
});

describe("stream statistics line", () => {
  it.each([
    [
      { width: 1920, height: 1080, fps: 60, kbps: 4210, limited: null },
      true,
      "1080p · 60 FPS · 4.2 Mbps",
      false,
    ],
    [{ width: 1280, height: 720, fps: 30, kbps: 0, limited: null }, true, "720p · 30 FPS", false],
    [
      { width: 1280, height: 720, fps: 30, kbps: 900, limited: "cpu" },
      true,
      "720p · 30 FPS · 0.9 Mbps · CPU no limite",
      true,
    ],
    [
      { width: 1280, height: 720, fps: 30, kbps: 900, limited: "bandwidth" },
      true,
      "720p · 30 FPS · 0.9 Mbps · upload no limite",
      true,
    ],
    // The viewer leaves the limit out; an unknown reason is not shown either.
    [
      { width: 1280, height: 720, fps: 30, kbps: 900, limited: "cpu" },
      false,
      "720p · 30 FPS · 0.9 Mbps",
      false,
    ],
    [
      { width: 1280, height: 720, fps: 30, kbps: 900, limited: "other" },
      true,
      "720p · 30 FPS · 0.9 Mbps",
      false,
    ],
  ])("%o", (stats, withLimit, text, limited) => {
    expect(statsText(stats, withLimit)).toEqual({ text, limited });
  });
});

describe("zoom and pan", () => {
  const box = { left: 0, top: 0, width: 800, height: 400 };

  it("zooming at the centre keeps the shift at zero; at a corner the point under the pointer stays put", () => {
    expect(zoomTo(ZOOM_RESET, 2, 400, 200, box)).toEqual({ s: 2, x: 0, y: 0 });
    const z = zoomTo(ZOOM_RESET, 1.6, 700, 300, box);
    // The picture point at (700, 300) is at D = 300 from the centre; after the zoom it must map to the same spot.
    expect(z.x).toBeCloseTo(300 - 300 * 1.6);
    expect(z.y).toBeCloseTo(100 - 100 * 1.6);
  });

  it("the shift never shows past the picture's edge", () => {
    expect(clampPan(2, 1000, -1000, box)).toEqual({ s: 2, x: 400, y: -200 });
    expect(zoomTo({ s: 2, x: 0, y: 0 }, 3, 800, 400, box).x).toBeLessThanOrEqual(800);
  });

  it("clicks step by 1.6 up to 6, and the click at 6 resets; zooming down to 1 resets", () => {
    let z = ZOOM_RESET;
    const seen: number[] = [];
    for (let i = 0; i < 5; i++) {
      z = clickZoom(z, 400, 200, box);
      seen.push(Number(z.s.toFixed(3)));
    }
    expect(seen).toEqual([1.6, 2.56, 4.096, 6, 1]);
    expect(wheelZoom({ s: 1.2, x: 10, y: 5 }, 100, 0, 0, box)).toEqual(ZOOM_RESET);
    expect(wheelZoom(ZOOM_RESET, -100, 400, 200, box).s).toBeCloseTo(1.2);
    // A sideways swipe scrolls neither up nor down.
    const zoomed = { s: 2, x: 30, y: 10 };
    expect(wheelZoom(zoomed, 0, 400, 200, box)).toBe(zoomed);
  });

  it("a press that moved more than 3 px is a drag", () => {
    expect(movedBeyondSlop(3, -3)).toBe(false);
    expect(movedBeyondSlop(0, 4)).toBe(true);
    expect(movedBeyondSlop(-3.5, 0)).toBe(true);
  });
});

describe("the notice of a lost share", () => {
  it("names the system the program runs on", () => {
    expect(shareLostNotice("linux")).toBe(
      'Sua transmissão caiu — o Linux interrompeu a captura (comum em jogo fullscreen; use "janela sem bordas"). Transmita de novo.',
    );
    expect(shareLostNotice("windows")).toContain("— o Windows interrompeu a captura");
  });

  it("names the connection, not the capture, when the room's connection ended the share", () => {
    const notice = shareLostNotice("linux", "connection");
    expect(notice).toBe(
      "Sua transmissão caiu — a conexão com o servidor da chamada se perdeu e a transmissão foi encerrada. " +
        "Quando a conexão voltar, transmita de novo.",
    );
    expect(notice).not.toContain("captura");
  });
});
