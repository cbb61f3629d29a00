// The call views in the desktop program, in both styles: the user panel, a voice room's card, and the native share
// picker with the display's monitor and its thumbnail, as the program's own engine draws them.
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { showInStyle, signInOnDesktop } from "../lib/desktop.ts";
import { holdBuiltPortForSuite } from "../lib/built-service.ts";
import { type SeededDesktop, startSeededDesktop } from "../lib/seeded-desktop.ts";
import { ana, bia } from "../lib/people.ts";
import { artifactsDir, repoRoot } from "../lib/paths.ts";

let desk: SeededDesktop;
let page: CdpPage;

const js = (value: unknown) => JSON.stringify(value);
const until = (what: string, expression: string) => page.until(what, expression, 90_000);
const clickButton = (text: string) =>
  page.evaluate(
    `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${js(text)}).click()`,
  );

holdBuiltPortForSuite();

beforeAll(async () => {
  desk = await startSeededDesktop({
    users: [ana, bia],
    servers: [
      { name: "Gatos", owner: "ana", members: ["bia"], textChannels: ["geral"], voiceRooms: ["Sala"] },
    ],
  });
  ({ page } = desk);
}, 150_000);
afterAll(async () => {
  await desk?.stop();
});

it("shows the user panel, a room's card and the share picker with the monitor's thumbnail in both styles", async () => {
  await signInOnDesktop(page, ana);
  await until("the user panel", `!!document.querySelector(".m2-user-strip [data-status-line]")`);
  await mkdir(artifactsDir, { recursive: true });

  for (const style of ["aurora", "nevoa"]) {
    await showInStyle(page, style);
    await until(
      "the status line",
      `document.querySelector("[data-status-line]")?.textContent === "Disponível"`,
    );

    // The room's card before joining.
    await until(
      "the room in the sidebar",
      `[...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Sala")`,
    );
    await clickButton("Sala");
    await until(
      "the room's card",
      `[...document.querySelectorAll("button")].some((b) => b.textContent === "Entrar na sala")`,
    );
    await writeFile(join(artifactsDir, `call-views-desktop-room-${style}.png`), await page.screenshot());

    // The share picker the call toolbar asks the panel for.
    await page.evaluate(`window.dispatchEvent(new Event("dravo:share-setup"))`);
    await until("the picker", `!!document.querySelector('[role="dialog"][aria-label="Compartilhar tela"]')`);
    await until(
      "the monitor with its thumbnail",
      `(() => { const img = document.querySelector('[role="dialog"] img'); return !!img && img.complete && img.naturalWidth > 0; })()`,
    );
    const label = await page.evaluate<string>(
      `[...document.querySelectorAll('[role="dialog"] button')].map((b) => b.textContent).find((t) => t.includes("Tela 1")) ?? ""`,
    );
    expect(label).toContain("🖥 Tela 1");
    expect(
      await page.evaluate<boolean>(
        `[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === "Transmitir").disabled`,
      ),
    ).toBe(false);
    await writeFile(join(artifactsDir, `call-views-desktop-picker-${style}.png`), await page.screenshot());
    await page.evaluate(`document.querySelector('[role="dialog"] button[aria-label="Fechar"]').click()`);
    await until(
      "the picker closed",
      `!document.querySelector('[role="dialog"][aria-label="Compartilhar tela"]')`,
    );
  }
}, 300_000);
