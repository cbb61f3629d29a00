// The server rail, the channel sidebar and a person's menu in the desktop program, in both styles: the engine has
// no oklch(), so a server's colour must come from the hex the rail hands the style sheet.
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { serverHue } from "../../../web/community/rail/rail-model.ts";
import { serverHueColor } from "../../../web/shell/styles/server-hue.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { markMemberRow, showInStyle, signInOnDesktop } from "../lib/desktop.ts";
import { tokenColour } from "../lib/look-probes.ts";
import { holdBuiltPortForSuite } from "../lib/built-service.ts";
import { type SeededDesktop, startSeededDesktop } from "../lib/seeded-desktop.ts";
import { ana, bia } from "../lib/people.ts";
import { artifactsDir, repoRoot } from "../lib/paths.ts";

let desk: SeededDesktop;
let page: CdpPage;
let serverId: string;

const until = (what: string, expression: string) => page.until(what, expression);

holdBuiltPortForSuite();

beforeAll(async () => {
  desk = await startSeededDesktop({
    users: [ana, bia],
    servers: [
      {
        name: "Clube do Livro",
        owner: "ana",
        members: ["bia"],
        textChannels: ["geral", "memes"],
        voiceRooms: ["Sala", "Sala 2"],
      },
    ],
  });
  ({ page } = desk);
  serverId = desk.seeded.servers[0]!.id;
}, 150_000);
afterAll(async () => {
  await desk?.stop();
});

it("paints the server in its own colour and shows the rail, the sidebar and a menu in both styles", async () => {
  await signInOnDesktop(page, ana);
  await until("the rail's server", `!!document.querySelector(".m2-rail .is-server")`);

  const painted = await page.evaluate<string>(
    `getComputedStyle(document.querySelector(".m2-rail .is-server")).backgroundColor`,
  );
  const hex = serverHueColor(serverHue(serverId));
  expect(painted).toBe(`rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(", ")})`);

  await mkdir(artifactsDir, { recursive: true });
  for (const style of ["aurora", "nevoa"]) {
    await showInStyle(page, style);
    await markMemberRow(page, "Bia", "bia");
    await page.clickElement('[data-look="bia"]', "right");
    await until("the menu on Bia", `!!document.querySelector('[role="menu"]')`);
    await writeFile(join(artifactsDir, `community-desktop-${style}.png`), await page.screenshot());
    await page.press("Escape", "Escape", 27);
    await until("the menu closed", `!document.querySelector('[role="menu"]')`);
  }
});

it("tints a message under the pointer and paints a custom accent in each style's own colours", async () => {
  const row = `document.querySelector('[id^="msg-"]:not([data-pending])')`;
  const general = `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "geral")`;
  const openGeneral = async () => {
    await until("the rail's server", `!!document.querySelector(".m2-rail .is-server")`);
    await page.clickElement(".m2-rail .is-server");
    await until("the channel geral", `!!${general}`);
    await page.evaluate(`${general}.click()`);
    await until("the channel's composer", `!!document.querySelector("textarea")`);
  };
  await openGeneral();
  await page.typeInto("textarea", "oi, gente");
  await page.press("Enter", "Enter", 13);
  await until("the sent message", `!!${row}`);

  // A light custom accent is darkened over the mist and kept over the aurora, as relative colours would.
  await page.evaluate(`localStorage.setItem("dravo.accent", "#ffe9b0")`);
  for (const [style, hover, accent] of [
    ["aurora", "rgba(18, 21, 31, 0.6)", "rgb(255, 233, 176)"],
    ["nevoa", "rgba(251, 251, 253, 0.6)", "rgb(140, 120, 67)"],
  ] as const) {
    await showInStyle(page, style);
    await openGeneral();
    await until("the message", `!!${row}`);
    expect(await page.evaluate(tokenColour("--color-accent"))).toBe(accent);
    const { x, y } = await page.evaluate<{ x: number; y: number }>(
      `(() => { const r = ${row}.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`,
    );
    await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y });
    await until(
      `the ${style} hover tint`,
      `getComputedStyle(${row}).backgroundColor === ${JSON.stringify(hover)}`,
    ).catch(async (error: unknown) => {
      throw new Error(
        `${String(error)}: painted ${await page.evaluate(`getComputedStyle(${row}).backgroundColor`)}`,
      );
    });
    await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: 1, y: 1 });
  }
});
