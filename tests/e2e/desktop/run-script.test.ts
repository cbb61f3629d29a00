import { spawn, spawnSync } from "node:child_process";
import { mkdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { CdpPage, listPages } from "../lib/cdp.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { freePort, kFirstPageMs, waitFor } from "../lib/ports.ts";
import { artifactsDir, repoRoot } from "../lib/paths.ts";
import { Probe } from "../lib/probe.ts";

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(async () => {
  await display?.stop();
});

describe("scripts/run", () => {
  it("refuses in one line when there is no display", () => {
    const env: NodeJS.ProcessEnv = { ...process.env, MURVELA_RUN_PREBUILT: "1" };
    delete env.DISPLAY;
    const result = spawnSync(join(repoRoot, "scripts", "run"), { env, encoding: "utf8" });
    expect(result.status).not.toBe(0);
    expect(result.stderr.trim().split("\n")).toHaveLength(1);
    expect(result.stderr).toContain("no display");
  });

  it("starts the service and shows the program's window", async () => {
    const debugPort = await freePort();
    const servicePort = await freePort();
    const env: NodeJS.ProcessEnv = {
      ...display.env,
      MURVELA_RUN_PREBUILT: "1",
      MURVELA_SERVICE_PORT: String(servicePort),
      // Ports and data of this run's own, away from another run's and from the checkout's service/.data.
      MURVELA_MEDIA_PORT: String(await freePort()),
      MURVELA_SERVICE_DATA: join(display.home, "service-data"),
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`,
    };
    // The script's own update address, at the service it starts.
    delete env.MURVELA_UPDATER_ENDPOINTS;
    const child = spawn(join(repoRoot, "scripts", "run"), {
      env,
      detached: true,
      stdio: "ignore",
    });
    try {
      await waitFor(
        "the local service",
        async () => ((await fetch(`http://127.0.0.1:${servicePort}/health`)).ok ? true : undefined),
        kFirstPageMs,
      );
      const target = await waitFor(
        "the main page",
        async () => (await listPages(debugPort)).find((t) => t.url.startsWith("murvela://app/")),
        kFirstPageMs,
      );
      const page = await CdpPage.connect(target);
      await waitFor("the page title", async () =>
        (await page.evaluate<string>("document.title")) === "Murvela" ? true : undefined,
      );
      // The script's update address is at the service it starts: a check is answered there, with no update.
      expect(await (await Probe.on(page)).value("plugin:updater|check")).toBeNull();
      page.close();
      // The program starts once the service listens: its first request, the boot update check, went there too
      // instead of finding the port closed, which the page would have logged as a failed check by now.
      const log = join(display.env.XDG_DATA_HOME!, "com.dravo.desktop", "logs", "murvela.log");
      expect(await readFile(log, "utf8")).not.toMatch(/update check failed/);
      await mkdir(artifactsDir, { recursive: true });
      const shot = join(artifactsDir, "scripts-run.png");
      await display.screenshot(shot);
      console.log(`scripts/run window screenshot: ${shot}`);
    } finally {
      process.kill(-child.pid!, "SIGTERM");
    }
  });
});
