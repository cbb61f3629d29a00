import { existsSync, readdirSync } from "node:fs";
import { mkdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDisplay, type Display } from "../lib/display.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { waitFor } from "../lib/ports.ts";
import { artifactsDir } from "../lib/paths.ts";

let display: Display;
let program: DesktopProgram;

beforeAll(async () => {
  display = await startDisplay();
  program = await startDesktop(display);
});
afterAll(async () => {
  await program?.stop();
  await display?.stop();
});

describe("desktop program under Xvfb", () => {
  it("shows its page and the page title is the product's", async () => {
    const page = await program.page();
    const title = await waitFor("the page title", async () => {
      const value = await page.evaluate<string>("document.title");
      return value === "" ? undefined : value;
    });
    expect(title).toBe("Murvela");
    await mkdir(artifactsDir, { recursive: true });
    await display.screenshot(join(artifactsDir, "desktop-smoke.png"));
    page.close();
  });

  // Mesa's software rasteriser takes a quarter of a second to come up and draws nothing the engine needs.
  const hasGpu =
    existsSync("/dev/nvidiactl") ||
    (existsSync("/dev/dri") && readdirSync("/dev/dri").some((name) => /^(card|renderD)/.test(name)));
  it.skipIf(hasGpu)("without a graphics device it never loads software OpenGL", async () => {
    (await program.page()).close();
    const maps = await readFile(`/proc/${program.process.pid}/maps`, "utf8");
    expect(maps).toContain("libQt6WebEngineCore");
    expect(maps).not.toMatch(/swrast_dri|libGLX_mesa|libLLVM/);
    expect(program.output()).not.toMatch(/OpenGL context|graphics backend/);
  });
});
