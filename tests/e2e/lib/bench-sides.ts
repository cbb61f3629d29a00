// The two sides of a benchmark of the desktop program's engine: the program's main page and Debian's chromium, each
// a window on a display of its own, reached over their debugging ports.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { kChromiumArgs } from "./browser.ts";
import { CdpPage, listPages } from "./cdp.ts";
import { startDesktop } from "./desktop.ts";
import { stopProcess, type Display } from "./display.ts";
import { freePort, waitFor } from "./ports.ts";

/** Debian's chromium as a window on the display, at an address, with its debugging port. */
export async function openChromium(
  display: Display,
  url: string,
): Promise<{ child: ChildProcess; page: CdpPage; stop(): Promise<void> }> {
  const port = await freePort();
  const profile = mkdtempSync(join(tmpdir(), "murvela-bench-chromium-"));
  const child = spawn(
    "/usr/bin/chromium",
    [
      ...kChromiumArgs,
      `--user-data-dir=${profile}`,
      `--remote-debugging-port=${port}`,
      "--window-size=1200,780",
      `--app=${url}`,
    ],
    { env: display.env, stdio: "ignore" },
  );
  const target = await waitFor(
    "chromium's page",
    async () => (await listPages(port).catch(() => [])).find((t) => t.url.startsWith("http")),
    60_000,
  );
  const page = await CdpPage.connect(target);
  return {
    child,
    page,
    async stop() {
      page.close();
      await stopProcess(child, 5000);
      // its last helpers may still be writing the profile as they go
      try {
        rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch {}
    },
  };
}

/** The program's main page on a fresh display and home: the sign-in screen. */
export async function openProgram(display: Display) {
  const program = await startDesktop(display);
  const page = await program.page((url) => url.startsWith("murvela://app/"));
  await page.until("the first screen", `!!document.querySelector(".m2-card, .m2-titlebar")`, 120_000);
  return { child: program.process, page, stop: () => (page.close(), program.stop()) };
}
