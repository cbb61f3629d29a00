// The update policy in the desktop program against an update host on 127.0.0.1: at start it updates and restarts
// into the new version by itself; a refused signature leaves the button as it was and says why in the log once.
import { execFile } from "node:child_process";
import { copyFile, mkdtemp, readFile, rm, writeFile, chmod } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterEach, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { murvelaTestBuild } from "../lib/paths.ts";
import { kFirstPageMs, kWaitMs, waitFor } from "../lib/ports.ts";
import { makeTestKey, serveUpdate, type TestKey, type UpdateServer } from "./update-server.ts";

const run = promisify(execFile);
const kNewVersion = "0.1.173";

let display: Display | undefined;
let program: DesktopProgram | undefined;
let page: CdpPage | undefined;
let server: UpdateServer | undefined;
let folder: string | undefined;

afterEach(async () => {
  page?.close();
  await program?.stop();
  await display?.stop();
  await server?.close();
  if (folder) await rm(folder, { recursive: true, force: true });
  page = program = display = server = folder = undefined;
});

/**
 * A copy of the program in a folder of its own (the update replaces the files of the program's folder), and the
 * archive of the "new version": a script in the program's place that notes it was started.
 */
async function installCopy(): Promise<{ launcher: string[]; archive: Buffer; marker: string }> {
  folder = await mkdtemp(join(tmpdir(), "murvela-update-"));
  const installed = join(folder, "app");
  const staging = join(folder, "new");
  const marker = join(folder, "started.txt");
  await run("mkdir", ["-p", installed, staging]);
  await copyFile(murvelaTestBuild, join(installed, "murvela"));
  await chmod(join(installed, "murvela"), 0o755);
  await writeFile(join(staging, "murvela"), `#!/bin/sh\necho "${kNewVersion} $*" > '${marker}'\nexec sleep 60\n`);
  await chmod(join(staging, "murvela"), 0o755);
  await run("tar", ["-czf", join(folder, "murvela.tar.gz"), "-C", staging, "murvela"]);
  // The harness hands the launcher the program's path last; this launcher starts the copy instead.
  const launcher = ["sh", "-c", `exec '${join(installed, "murvela")}'`, "sh"];
  return { launcher, archive: await readFile(join(folder, "murvela.tar.gz")), marker };
}

/** Starts the copy against an update host whose archive is signed by the program's key, or by `signer`. */
async function start(signer?: TestKey) {
  const key = makeTestKey();
  const copy = await installCopy();
  server = await serveUpdate(kNewVersion, copy.archive, (signer ?? key).sign(copy.archive));
  display = await startDisplay();
  program = await startDesktop(
    display,
    { MURVELA_TEST_UPDATER_PUBKEY: key.pubkey, MURVELA_TEST_UPDATER_ENDPOINTS: server.endpoints },
    copy.launcher,
  );
  return copy;
}

const readText = (file: string) => readFile(file, "utf8").catch(() => "");

it("updates at start and restarts into the new version without a click", async () => {
  const { marker } = await start();
  // The program starts, checks, downloads and installs before the new version runs.
  const started = await waitFor(
    "the new version started",
    async () => (await readText(marker)) || undefined,
    kFirstPageMs + kWaitMs,
  );
  expect(started.startsWith(kNewVersion)).toBe(true);
});

it("a refused signature leaves the button at its earlier text and one log line saying why", async () => {
  // Signed by another key: the download is refused.
  const { marker } = await start(makeTestKey());
  page = await program!.page((url) => url.startsWith("murvela://app/"));
  const buttonText = () =>
    page!.evaluate<string | null>(
      `[...document.querySelectorAll(".m2-titlebar button")].map((b) => b.textContent).find((t) => t.includes("v${kNewVersion}")) ?? null`,
    );
  await waitFor("the update button back at its text", async () =>
    (await buttonText()) === `Atualizar para v${kNewVersion}` ? true : undefined,
  );
  const log = join(display!.env.XDG_DATA_HOME!, "com.dravo.desktop", "logs", "murvela.log");
  const lines = await waitFor("the failure in the native log", async () => {
    const found = (await readText(log)).split("\n").filter((line) => line.includes("update failed"));
    return found.length ? found : undefined;
  });
  expect(lines).toHaveLength(1);
  expect(lines[0]).toMatch(/"step":"download","reason":".+"/);
  expect(await readText(marker)).toBe("");
});
