// Development page of the game's drawing: every atlas and two whole frames at a frozen instant, for people to look
// at and for the golden images; ?part=backdrops draws only the backdrops, and ?bench=plaza or ?bench=dungeon runs
// the frame benchmark instead. Not part of the program's build.
import { FurnitureKind } from "../core/enums.ts";
import * as look from "../look/index.ts";
import * as backdrop from "../render/backdrop.ts";
import * as compose from "../render/compose.ts";
import * as floors from "../render/floors.ts";
import * as furniture from "../render/furniture-sprite.ts";
import * as iso from "../render/iso.ts";
import * as pieces from "../render/pieces.ts";
import { backdropAtlases, buildAtlases, type Atlas } from "./atlases.ts";
import { runBenchmark } from "./bench.ts";
import { runWorldBenchmark } from "./world-bench.ts";
import { dungeonScene, DUNGEON_TILES, plazaScene, PLAZA_TILES, sceneCats } from "./scenes.ts";
import { drawFightScene, FIGHT_INSTANTS } from "./fight-scene.ts";
import { probeSound, soundCatalogue, soundSection } from "./sounds.ts";

/** The frozen instants of the two frames: 3 December 2026 is foggy in São Paulo, the 6th rainy. */
export const PLAZA_AT = Date.parse("2026-12-03T16:00:00Z"); // 13:00
export const DUNGEON_AT = Date.parse("2026-12-07T02:00:00Z"); // 23:00 on the 6th

declare global {
  interface Window {
    /** What the tests read: the names of the canvases, once everything is drawn. */
    __gameGallery?: {
      ready: boolean;
      atlases: string[];
      frames: string[];
      buildMs: number;
      /** The canvas of an atlas or a frame, wherever the page that hosts the gallery put it. */
      canvas(name: string): HTMLCanvasElement | undefined;
    };
    /** The renderers, for the tests' probes. */
    __game?: unknown;
    /** The game's sounds rendered offline, for the tests. */
    __gameSounds?: { names: string[]; probe: typeof probeSound };
  }
}

function frame(
  name: string,
  width: number,
  height: number,
  draw: (ctx: CanvasRenderingContext2D) => void,
): Atlas {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  canvas.dataset.atlas = name;
  draw(canvas.getContext("2d")!);
  return { name, title: name, caption: "", canvas };
}

function show(title: string, caption: string, canvas: HTMLCanvasElement, zoom: number): void {
  const section = document.createElement("section");
  const heading = document.createElement("h2");
  heading.textContent = title;
  const text = document.createElement("p");
  text.textContent = caption;
  canvas.style.width = `${canvas.width * zoom}px`;
  section.append(heading, text, canvas);
  document.getElementById("game-gallery")!.append(section);
}

/** Everything, or with `backdrops` only the backdrops (a second page load checks that they come out the same). */
function gallery(part: string | null): void {
  const started = performance.now();
  if (part === "backdrops") {
    const atlases = backdropAtlases();
    for (const atlas of atlases) show(atlas.title, atlas.caption, atlas.canvas, 1);
    window.__gameGallery = {
      ready: true,
      atlases: atlases.map((atlas) => atlas.name),
      frames: [],
      buildMs: performance.now() - started,
      canvas: (name) => atlases.find((atlas) => atlas.name === name)?.canvas,
    };
    return;
  }
  const atlases = buildAtlases(PLAZA_AT);
  const plaza = plazaScene(640, 360);
  const dungeon = dungeonScene(720, 440);
  const frames = [
    frame("frame-plaza-day", 640, 360, (ctx) => plaza.draw(ctx, PLAZA_AT, sceneCats(6, PLAZA_TILES), "fog")),
    frame("frame-dungeon-night", 720, 440, (ctx) =>
      dungeon.draw(ctx, DUNGEON_AT, sceneCats(4, DUNGEON_TILES), "rain"),
    ),
    ...FIGHT_INSTANTS.map((at) =>
      frame(`frame-fight-${at}`, 640, 400, (ctx) => drawFightScene(ctx, 640, 400, at)),
    ),
  ];
  const titles = [
    "A praça de dia, no Natal, com neblina",
    "A masmorra à noite, com chuva",
    ...FIGHT_INSTANTS.map((at) => `A luta, ${at} ms depois de o chefe surgir`),
  ];
  frames.forEach((f, i) => show(titles[i]!, i < 2 ? "13:00 e 23:00 em São Paulo" : "", f.canvas, 2));
  for (const atlas of atlases)
    show(atlas.title, atlas.caption, atlas.canvas, atlas.canvas.width > 1400 ? 1 : 2);
  soundSection(document.getElementById("game-gallery")!);
  window.__gameSounds = { names: Object.keys(soundCatalogue()), probe: probeSound };
  window.__game = { look, backdrop, compose, floors, furniture, iso, pieces, kinds: FurnitureKind.options };
  window.__gameGallery = {
    ready: true,
    atlases: atlases.map((atlas) => atlas.name),
    frames: frames.map((f) => f.name),
    buildMs: performance.now() - started,
    canvas: (name) => [...atlases, ...frames].find((atlas) => atlas.name === name)?.canvas,
  };
}

const query = new URLSearchParams(location.search);
const bench = query.get("bench");
if (bench === "plaza" || bench === "dungeon") void runBenchmark(bench);
else if (bench === "world-plaza" || bench === "world-dungeon" || bench === "world-fight")
  void runWorldBenchmark(bench.slice("world-".length) as "plaza" | "dungeon" | "fight", {
    cats: query.has("cats") ? Number(query.get("cats")) : undefined,
    seconds: query.has("seconds") ? Number(query.get("seconds")) : undefined,
  });
else gallery(query.get("part"));
