import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { launchChromium } from "../lib/browser.ts";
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

/** The innermost rules of a sheet as [selector, declarations]; at-rule preludes are left out. */
const leafRules = (css: string) => [...css.matchAll(/([^{}]+)\{([^{}]*)\}/g)].map((m) => [m[1].trim(), m[2]] as const);

const kMoves = /(?:^|;)\s*(translate|scale|rotate)\s*:/;
const kFallback = /@supports not \(translate:\s*0\)\s*\{([^{}]+)\{([^{}]*)\}\}/g;

async function builtSheets(): Promise<string[]> {
  const files = (await readdir(join(webDist, "assets"))).filter((name) => name.endsWith(".css"));
  expect(files.length).toBeGreaterThan(0);
  return Promise.all(files.map((file) => readFile(join(webDist, "assets", file), "utf8")));
}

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

  it("moves nothing through translate, scale or rotate without the same move through transform", async () => {
    for (const css of await builtSheets()) {
      const fallbacks = new Set([...css.matchAll(kFallback)].filter((m) => /(^|;)transform:/.test(m[2])).map((m) => m[1].trim()));
      const moving = leafRules(outsideSupports(css)).filter(([, body]) => kMoves.test(body));
      expect(moving.length).toBeGreaterThan(0);
      expect(moving.map(([selector]) => selector).filter((selector) => !fallbacks.has(selector))).toEqual([]);
    }
  });

  // In an engine without the properties the fallback alone moves things; here it must land them where the
  // properties do. Each box carries a corner mark, so a turn or a flip shows as well as a shift.
  it("lands elements in the same place through the fallback as through the properties", async () => {
    const [css] = await builtSheets();
    const asOlderEngine = css
      .replaceAll(/@supports not \(translate:\s*0\)/g, "@supports (display: block)")
      .replace(/([;{])\s*(translate|scale|rotate)\s*:[^;}]*/g, "$1");
    const cases = [
      "-translate-x-1/2",
      "-translate-y-1/2 rotate-180",
      "-translate-x-1/2 -translate-y-1/2 rotate-180 scale-110",
      "translate-y-1 -scale-x-100",
      "rotate-180 scale-110 transform",
      "-translate-x-full scale-110 m2-vcard",
      "translate-x-0",
    ];
    const body = cases
      .map((c, i) => `<div class="${c}" style="position:absolute;left:120px;top:${40 + i * 70}px;width:60px;height:30px"><i id="m${i}" style="position:absolute;left:4px;top:3px;width:9px;height:5px"></i></div>`)
      .join("");
    const browser = await launchChromium();
    try {
      const place = async (sheet: string) => {
        const page = await browser.newPage();
        await page.setContent(`<style>${sheet}</style>${body}`);
        const rects = await page.evaluate((n) => [...Array(n).keys()].map((i) => {
          const r = document.getElementById(`m${i}`)!.getBoundingClientRect();
          return [r.left, r.top, r.right, r.bottom].map((v) => Math.round(v * 10) / 10);
        }), cases.length);
        await page.close();
        return Object.fromEntries(cases.map((c, i) => [c, rects[i]]));
      };
      const [now, older] = [await place(css), await place(asOlderEngine)];
      expect(older).toEqual(now);
      // and the properties really moved the marks
      expect(now["-translate-x-1/2"][0]).toBeCloseTo(120 - 30 + 4);
    } finally {
      await browser.close();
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
