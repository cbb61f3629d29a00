// @vitest-environment node
// The media library is most of the main window's code and nothing before a room needs it. In the built page, the
// main window fetches its root and, once signed in, the signed-in shell; neither they nor any chunk they import
// statically may hold the library. It comes with the engine's chunk, which only a dynamic import reaches.
import { resolve } from "node:path";
import { build, type Rollup } from "vite";
import { expect, it } from "vitest";

const web = resolve(__dirname, "..");
const fromLibrary = (id: string) => id.includes("/node_modules/livekit-client/");
/** What the main window loads up to the signed-in layout. */
const SIGN_IN = ["index.html", "app/boot/main-window.tsx", "app/signed-in.tsx"].map((path) =>
  resolve(web, path),
);

it("the chunks the main window loads to sign in leave out the media library, which a dynamic import brings", async () => {
  const output = (await build({
    configFile: resolve(web, "vite.config.ts"),
    root: web,
    logLevel: "silent",
    build: { write: false, rollupOptions: { input: resolve(web, "index.html") }, minify: false },
  })) as Rollup.RollupOutput;
  const chunks = new Map(
    output.output.filter((o): o is Rollup.OutputChunk => o.type === "chunk").map((c) => [c.fileName, c]),
  );
  const starts = [...chunks.values()].filter((c) => SIGN_IN.includes(c.facadeModuleId ?? ""));
  expect(starts.length).toBe(SIGN_IN.length);
  const reached = new Set<string>();
  const queue = starts.map((c) => c.fileName);
  while (queue.length) {
    const name = queue.pop()!;
    if (reached.has(name)) continue;
    reached.add(name);
    queue.push(...chunks.get(name)!.imports);
  }
  const holding = (c: Rollup.OutputChunk) => Object.keys(c.modules).some(fromLibrary);
  expect([...reached].filter((name) => holding(chunks.get(name)!))).toEqual([]);
  const lazy = [...chunks.values()].filter(holding).map((c) => c.fileName);
  expect(lazy.length).toBeGreaterThan(0);
  expect([...chunks.values()].some((c) => c.dynamicImports.some((name) => lazy.includes(name)))).toBe(true);
}, 240_000);
