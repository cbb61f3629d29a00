// What each window kind parses at start, read off the source: the static imports from the entry, and from each
// companion root. A dynamic import starts a chunk of its own, so only static ones are followed; type-only imports
// leave nothing behind and are skipped.
import { readFileSync } from "node:fs";
import { dirname, relative, resolve, sep } from "node:path";
import { describe, expect, it } from "vitest";

const web = resolve(__dirname, "../..");
const staticImport = /^\s*(?:import|export)\s+(?!type\b)(?:[^;"]*?\sfrom\s*)?"(\.[^"]+)"/gm;

function staticGraph(entry: string): string[] {
  const seen = new Set([entry]);
  const todo = [entry];
  for (let file = todo.pop(); file !== undefined; file = todo.pop()) {
    if (!/\.tsx?$/.test(file)) continue;
    const text = readFileSync(resolve(web, file), "utf8");
    for (const [, spec] of text.matchAll(staticImport)) {
      const target = relative(web, resolve(web, dirname(file), spec))
        .split(sep)
        .join("/");
      if (seen.has(target)) continue;
      seen.add(target);
      todo.push(target);
    }
  }
  return [...seen];
}

/** The main window's own code: its app, its views and the voice engine. */
const mainOnly = (file: string) =>
  /^(chat|community|settings|voice|game)\//.test(file) ||
  file === "app/App.tsx" ||
  file === "app/boot/main-window.tsx";

describe("code each window loads at start", () => {
  it("the entry shared by every window holds the boot only, none of the main window's code", () => {
    const graph = staticGraph("app/main.tsx");
    expect(graph).toContain("app/boot/boot.ts");
    expect(graph.filter(mainOnly)).toEqual([]);
  });

  it.each([
    ["overlay", "shell/companion/OverlayWindow.tsx"],
    ["call-widget", "shell/companion/CallWidgetWindow.tsx"],
    ["party-widget", "shell/companion/PartyWidgetWindow.tsx"],
  ])("the %s root reaches none of the main window's code", (_kind, root) => {
    // The party widget draws the game's cats: of the game it may take the drawing, not the rest.
    const allowed = (file: string) => root.includes("Party") && /^game\/(look|render)\//.test(file);
    expect(staticGraph(root).filter((file) => mainOnly(file) && !allowed(file))).toEqual([]);
  });

  it("the main window's chunk holds its app and the sign-in screen, not the signed-in views nor the voice engine", () => {
    const graph = staticGraph("app/boot/main-window.tsx");
    expect(graph).toEqual(expect.arrayContaining(["app/App.tsx", "shell/auth/AuthScreen.tsx"]));
    const signedInOnly = (file: string) =>
      /^(chat\/view|community|settings|game)\//.test(file) ||
      ["app/MainLayout.tsx", "voice/voice-engine.ts", "voice/engine-calls.ts", "voice/share.ts"].includes(
        file,
      );
    expect(graph.filter(signedInOnly)).toEqual([]);
    expect(staticGraph("app/signed-in.tsx")).toEqual(expect.arrayContaining(["app/MainLayout.tsx"]));
  });
});
