// @vitest-environment node
// Without a GPU an animation that runs smoothly repaints at the display's rate for as long as it runs. Every
// endless animation of the style sheet (the call's rings and pulses, the decorations) is therefore stepped, or
// paused and moved by the decoration clock.
import { readdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { expect, it } from "vitest";

const styles = resolve(__dirname);

it("every endless animation of the style sheet is stepped or paused", () => {
  const smooth: string[] = [];
  for (const name of readdirSync(styles).filter((file) => file.endsWith(".css"))) {
    const text = readFileSync(resolve(styles, name), "utf8").replace(/\/\*[\s\S]*?\*\//g, "");
    for (const [declaration] of text.matchAll(/(?:--animate-[\w-]+|animation)\s*:[^;]*\binfinite\b[^;]*;/g)) {
      if (!/\bsteps\(|\bpaused\b/.test(declaration)) smooth.push(`${name}: ${declaration}`);
    }
  }
  expect(smooth).toEqual([]);
});
