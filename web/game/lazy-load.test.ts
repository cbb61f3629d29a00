// The game loads on demand: nothing the page's entry reaches through static imports may be a game module, so the
// game's code (and its frames) stay out of the main chunk.
import { existsSync, readFileSync } from "node:fs";
import { dirname, relative, resolve, sep } from "node:path";
import { expect, it } from "vitest";

const web = resolve(__dirname, "..");

function staticImports(file: string): string[] {
  const text = readFileSync(file, "utf8");
  // `import(...)` is a separate chunk; only `from "..."` and bare `import "..."` count.
  const specs = [...text.matchAll(/(?:\bfrom\s*|^\s*import\s*)"(\.[^"]+)"/gm)].map((m) => m[1]);
  return specs.map((spec) => resolve(dirname(file), spec)).filter((path) => existsSync(path));
}

it("the page's entry reaches no game module through static imports, and the game's chunk is imported lazily", () => {
  const seen = new Set<string>();
  const queue = [resolve(web, "app/main.tsx")];
  while (queue.length) {
    const file = queue.pop()!;
    if (seen.has(file)) continue;
    seen.add(file);
    queue.push(...staticImports(file));
  }
  const reached = [...seen].map((path) => relative(web, path).split(sep).join("/"));
  expect(reached).toContain("app/MainLayout.tsx");
  expect(reached.filter((path) => path.startsWith("game/"))).toEqual([]);
  const layout = readFileSync(resolve(web, "app/MainLayout.tsx"), "utf8");
  expect(layout).toContain('import("../game/GameSidebar.tsx")');
  expect(layout).toContain('import("../game/store/game-store.ts")');
});
