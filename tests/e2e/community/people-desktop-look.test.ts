// A person's popout and the home screen in the desktop program, in both styles: the engine there has no :has(),
// no relative colours and mixes color-mix() over var() wrongly, so the frame's masked band, the banner's tint and
// the popout's place are read back from the page itself.
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { markMemberRow, showInStyle, signInOnDesktop } from "../lib/desktop.ts";
import { holdBuiltPortForSuite } from "../lib/built-service.ts";
import { type SeededDesktop, startSeededDesktop } from "../lib/seeded-desktop.ts";
import { ana, bia } from "../lib/people.ts";
import { artifactsDir, repoRoot } from "../lib/paths.ts";

let desk: SeededDesktop;
let page: CdpPage;

const until = (what: string, expression: string) => page.until(what, expression);

holdBuiltPortForSuite();

beforeAll(async () => {
  desk = await startSeededDesktop(
    {
      users: [ana, bia],
      servers: [{ name: "Clube do Livro", owner: "ana", members: ["bia"] }],
    },
    // Bia dresses her profile before Ana looks at it.
    async (service) => {
      const signIn = await service.call("POST", "/api/auth/sign-in/email", {
        email: bia.email,
        password: bia.password,
      });
      const token = signIn.token;
      const patched = await fetch(`${service.base}/me/profile`, {
        method: "PATCH",
        headers: {
          authorization: `Bearer ${token}`,
          "content-type": "application/json",
        },
        body: JSON.stringify({
          decoration: "rainbow",
          bio: "lendo Machado\ne tomando café",
        }),
      });
      expect(patched.status).toBe(200);
    },
  );
  ({ page } = desk);
}, 150_000);
afterAll(async () => {
  await desk?.stop();
});

it("draws a person's popout with its rainbow frame and tinted banner, and the home screen, in both styles", async () => {
  await signInOnDesktop(page, ana);
  await until("the rail's server", `!!document.querySelector(".m2-rail .is-server")`);
  await mkdir(artifactsDir, { recursive: true });

  for (const style of ["aurora", "nevoa"]) {
    await showInStyle(page, style);
    await markMemberRow(page, "Bia", "bia");
    await page.clickElement('[data-look="bia"]');
    await until(
      "Bia's popout with her frame",
      `!!document.querySelector('[aria-label="Perfil de Bia"] [data-frame-band]')`,
    );
    const look = await page.evaluate<{
      mask: string;
      banner: string;
      right: number;
      width: number;
      bio: string;
    }>(`(() => {
      const card = document.querySelector('[aria-label="Perfil de Bia"]');
      const band = card.querySelector("[data-frame-band]");
      const style = getComputedStyle(band);
      const r = card.getBoundingClientRect();
      return {
        mask: style.webkitMaskImage || style.maskImage,
        banner: getComputedStyle(card.querySelector("[data-popout-banner]")).backgroundImage,
        right: r.right,
        width: window.innerWidth,
        bio: card.querySelector("[data-bio]").innerText,
      };
    })()`);
    expect(look.mask).toContain("radial-gradient");
    // The accent tint is a gradient layer over the surface, which this engine draws.
    expect(look.banner).toContain("linear-gradient");
    expect(look.right).toBeLessThanOrEqual(look.width - 12);
    expect(look.bio).toBe("lendo Machado\ne tomando café");
    await writeFile(join(artifactsDir, `people-desktop-popout-${style}.png`), await page.screenshot());
    await page.press("Escape", "Escape", 27);
    await until("the popout closed", `!document.querySelector('[aria-label="Perfil de Bia"]')`);

    await page.clickElement('[aria-label="Início"]');
    await until(
      "the home screen",
      `[...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Amigos")`,
    );
    await writeFile(join(artifactsDir, `people-desktop-home-${style}.png`), await page.screenshot());
  }
});
