import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";
import { accentPerStyle } from "../shell/styles/accent-lightness.ts";
import { hexToOklab } from "../shell/styles/oklab.ts";

// The desktop engine has neither color-mix() nor relative colours. An opacity modifier on a style token
// (bg-surface-1/60) compiles to color-mix() over the token, whose fallback is the base token's dark value in
// both styles.

const webRoot = join(import.meta.dirname, "..");
const skipped = new Set(["node_modules", "dist", "public"]);

function sources(dir: string, out: string[] = []): string[] {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (skipped.has(entry.name)) continue;
    const path = join(dir, entry.name);
    if (entry.isDirectory()) sources(path, out);
    else if (/\.(tsx?|css)$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name)) out.push(path);
  }
  return out;
}

const styleTokens = "bg|surface-[123]|line|text-[123]|accent|danger|danger-soft";
const tokenWithOpacity = new RegExp(
  String.raw`\b[a-z-]+-(?:${styleTokens})/(?:\d+|\[[^\]]+\])(?![\w-])`,
  "g",
);
const engineMissing = /color-mix\(|\b(?:rgb|hsl|oklch|oklab|lab|lch)\(\s*from\b/g;

describe("colours the desktop engine can draw", () => {
  it("no view or sheet tints a style token with an opacity modifier, color-mix() or a relative colour", () => {
    const found: string[] = [];
    for (const file of sources(webRoot)) {
      const text = readFileSync(file, "utf8")
        .split("\n")
        .filter((line) => !/^\s*(\/\/|\*|\/\*)/.test(line))
        .join("\n");
      const hits = [...text.matchAll(file.endsWith(".css") ? engineMissing : tokenWithOpacity)];
      for (const hit of hits) found.push(`${relative(webRoot, file)}: ${hit[0]}`);
    }
    expect(found).toEqual([]);
  });

  it.each([
    // what a browser with relative colours paints for oklch(from colour min(l, 0.58) c h) or max(l, 0.7)
    // dark enough for the mist already, light enough for the aurora already
    ["#60a5fa", "#60a5fa", "#377bcd"],
    // a light custom colour darkens over the mist, a dark one lightens over the aurora
    ["#ffe9b0", "#ffe9b0", "#8c7843"],
    ["#3b0764", "#b087e7", "#3b0764"],
  ])("bounds the lightness of %s for each style", (colour, aurora, nevoa) => {
    const shown = accentPerStyle(colour);
    expect(hexToOklab(shown.aurora)[0]).toBeGreaterThanOrEqual(0.699);
    expect(hexToOklab(shown.nevoa)[0]).toBeLessThanOrEqual(0.581);
    expect(shown).toEqual({ aurora, nevoa });
  });
});
