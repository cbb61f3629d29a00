// The front end's layers, read off the source: app → features → shell → the kit (shell/ui) → core → host. A module
// imports from its own folder's layer or the layers below it; the features stand side by side, each taking nothing
// from another but the few modules written down below; the session's slices import neither each other nor the store
// that holds them.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";
import { describe, expect, it } from "vitest";
import { importCircles, importGraph } from "../core/testing/import-graph.ts";

const web = resolve(__dirname, "..");

const RANK: Record<string, number> = {
  host: 0,
  worklets: 0,
  styles: 0,
  core: 1,
  shell: 2,
  chat: 3,
  community: 3,
  voice: 3,
  settings: 3,
  game: 3,
  app: 4,
};
const FEATURES = new Set(["chat", "community", "voice", "settings", "game"]);
const SKIPPED = new Set(["node_modules", "dist", "public"]);

// What one feature may take from another: the settings show and change what the voice side keeps. Everything else
// a feature shares sits in shell/ui, or is handed in by the app.
const ACROSS_FEATURES: readonly { from: string; to: string }[] = [
  { from: "settings", to: "voice/devices.ts" },
  { from: "settings", to: "voice/mic-settings.ts" },
  { from: "settings", to: "voice/mic-levels.ts" },
  { from: "settings", to: "voice/audio-probe.ts" },
  { from: "settings", to: "voice/share.ts" },
  { from: "settings", to: "voice/keybinds.ts" },
  { from: "settings", to: "voice/sounds.ts" },
];

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return SKIPPED.has(entry.name) ? [] : sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

const modules = readdirSync(web, { withFileTypes: true })
  .filter((entry) => entry.isDirectory() && !SKIPPED.has(entry.name))
  .flatMap((entry) => sources(join(web, entry.name)))
  .map((path) => relative(web, path).split(sep).join("/"));

/** Every module a file imports, as paths inside web/; packages are left out. */
function importsOf(file: string): string[] {
  const text = readFileSync(join(web, file), "utf8");
  const found = [...text.matchAll(/(?:from|import)\s*\(?\s*"(\.[^"]+)"/g)].map((m) => m[1]);
  return found.map((spec) =>
    relative(web, resolve(web, dirname(file), spec))
      .split(sep)
      .join("/"),
  );
}

const layerOf = (path: string) => path.split("/")[0];

describe("layers of the front end", () => {
  it("every top folder has its place in the order", () => {
    expect([...new Set(modules.map(layerOf))].filter((layer) => !(layer in RANK))).toEqual([]);
  });

  it("no files import one another in a circle, type-only imports counted", () => {
    expect(importCircles(importGraph(web))).toEqual([]);
  });

  it("no module imports from a layer above its own", () => {
    const upward = modules.flatMap((file) =>
      importsOf(file)
        .filter((target) => (RANK[layerOf(target)] ?? 0) > RANK[layerOf(file)])
        .map((target) => `${file} → ${target}`),
    );
    expect(upward).toEqual([]);
  });

  it("a feature imports from no other feature, but for the few modules written down", () => {
    const allowed = (file: string, target: string) =>
      ACROSS_FEATURES.some((entry) => entry.from === layerOf(file) && entry.to === target);
    const across = modules.flatMap((file) =>
      importsOf(file)
        .filter((target) => FEATURES.has(layerOf(file)) && FEATURES.has(layerOf(target)))
        .filter((target) => layerOf(target) !== layerOf(file) && !allowed(file, target))
        .map((target) => `${file} → ${target}`),
    );
    expect(across).toEqual([]);
  });

  it("the written exceptions stay few, one way only, and each still in use", () => {
    expect(ACROSS_FEATURES.length).toBeLessThanOrEqual(8);
    const ways = new Set(ACROSS_FEATURES.map((entry) => `${entry.from} → ${layerOf(entry.to)}`));
    const bothWays = [...ways].filter((way) => ways.has(way.split(" → ").reverse().join(" → ")));
    expect(bothWays).toEqual([]);
    const used = ACROSS_FEATURES.filter((entry) =>
      modules.some((file) => layerOf(file) === entry.from && importsOf(file).includes(entry.to)),
    );
    expect(used).toEqual(ACROSS_FEATURES);
  });

  it("the kit of small controls is a floor of its own: it takes nothing of the shell around it, the session or the features", () => {
    const kit = modules.filter((file) => file.startsWith("shell/ui/"));
    expect(kit.length).toBeGreaterThanOrEqual(10);
    const reaching = kit.flatMap((file) =>
      importsOf(file)
        .filter((target) => !target.startsWith("shell/ui/"))
        .filter((target) => RANK[layerOf(target)]! > RANK.core! || target.startsWith("core/session/"))
        .map((target) => `${file} → ${target}`),
    );
    expect(reaching).toEqual([]);
  });

  it("the client core holds no views: no JSX and no React", () => {
    const core = modules.filter((file) => layerOf(file) === "core");
    expect(core.filter((file) => file.endsWith(".tsx"))).toEqual([]);
    const reactInCore = core.filter((file) =>
      /from\s+"react(-dom)?(\/[^"]*)?"/.test(readFileSync(join(web, file), "utf8")),
    );
    expect(reactInCore).toEqual([]);
  });

  it("a session slice imports no other slice and not the store that composes them", () => {
    const slices = modules.filter((file) => file.startsWith("core/session/slices/"));
    expect(slices.length).toBeGreaterThanOrEqual(8);
    const crossing = slices.flatMap((file) =>
      importsOf(file)
        .filter(
          (target) => target.startsWith("core/session/slices/") || target === "core/session/session-store.ts",
        )
        .map((target) => `${file} → ${target}`),
    );
    expect(crossing).toEqual([]);
  });
});
