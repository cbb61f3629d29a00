import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { webDist } from "../lib/paths.ts";

// The desktop engine is Chromium 102. What it lacks may appear in the built style sheet only behind @supports.

/** The sheet with every @supports block cut out. */
function outsideSupports(css: string): string {
  let out = "";
  let i = 0;
  while (i < css.length) {
    const at = css.indexOf("@supports", i);
    if (at === -1) return out + css.slice(i);
    out += css.slice(i, at);
    let depth = 0;
    let j = css.indexOf("{", at);
    for (; j < css.length; j++) {
      if (css[j] === "{") depth++;
      else if (css[j] === "}" && --depth === 0) break;
    }
    i = j + 1;
  }
  return out;
}

const UNSUPPORTED: [string, RegExp][] = [
  [":has()", /:has\(/],
  ["container queries", /@container|container-type/],
  ["dynamic viewport units", /\d(dvh|dvw|svh|lvh)\b/],
  ["text-wrap: balance", /text-wrap:\s*balance/],
  ["relative colours", /\b(oklch|oklab|rgb|hsl|lab|lch)\(\s*from\b/],
  ["color-mix() over var()", /color-mix\([^;}]*var\(/],
  ["oklch() over var()", /oklch\([^;}]*var\(/],
];

describe("built style sheet for the desktop engine", () => {
  it("keeps what Chromium 102 lacks behind @supports", async () => {
    const files = (await readdir(join(webDist, "assets"))).filter((name) => name.endsWith(".css"));
    expect(files.length).toBeGreaterThan(0);
    for (const file of files) {
      const css = await readFile(join(webDist, "assets", file), "utf8");
      const rest = outsideSupports(css);
      for (const [feature, pattern] of UNSUPPORTED) {
        expect(rest.match(pattern)?.[0] ?? null, `${feature} in ${file}`).toBeNull();
      }
      // the sheet's own fallbacks are really there
      expect(css).toContain("--accent-custom-rgb");
      expect(css).toContain("--hue-color");
    }
  });

  it("leaves the development gallery out of the build", async () => {
    const assets = await readdir(join(webDist, "assets"));
    expect(await readdir(webDist)).not.toContain("gallery.html");
    for (const name of assets.filter((file) => file.endsWith(".js"))) {
      expect(await readFile(join(webDist, "assets", name), "utf8")).not.toContain("Linha que anima o ícone");
    }
  });

  it("ships the Inter variable font in its seven subsets", async () => {
    const fonts = (await readdir(join(webDist, "assets"))).filter((name) => /^inter-.*-wght-normal.*\.woff2$/.test(name));
    expect(fonts.map((name) => name.split("-wght")[0]).sort()).toEqual(
      ["cyrillic", "cyrillic-ext", "greek", "greek-ext", "latin", "latin-ext", "vietnamese"].map((s) => `inter-${s}`),
    );
  });
});
