// The server rail, the channel sidebar and a person's menu in the desktop program, in both styles: the engine has
// no oklch(), so a server's colour must come from the hex the rail hands the style sheet.
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { serverHue } from "../../../web/community/rail/rail-model.ts";
import { serverHueColor } from "../../../web/shell/styles/server-hue.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { markMemberRow, showInStyle, signInOnDesktop } from "../lib/desktop.ts";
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
