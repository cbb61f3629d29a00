import { mkdir } from "node:fs/promises";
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
});
