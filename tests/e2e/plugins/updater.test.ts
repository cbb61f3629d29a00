import { execFile } from "node:child_process";
import { createHash } from "node:crypto";
import { chmod, copyFile, mkdir, mkdtemp, readdir, readFile, rm, stat, writeFile } from "node:fs/promises";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { murvelaTestBuild } from "../lib/paths.ts";
import { kFirstPageMs, waitFor } from "../lib/ports.ts";
import { Probe } from "../lib/probe.ts";
import { makeTestUpdateKey } from "./update-signing.ts";

const run = promisify(execFile);

type ProgressEvent = { rid: number; event: string; data?: Record<string, number> };

let display: Display;
let program: DesktopProgram;
let main: Probe;
let server: Server;
let folder: string;
let installDir: string;
let marker: string;
let goodArchive: Buffer;
const key = makeTestUpdateKey();
const otherKey = makeTestUpdateKey();
// What the update host answers: a manifest, or null for "no update" (204).
let manifest: Record<string, unknown> | null = {};
const archives = new Map<string, Buffer>();

const sha = async (file: string) =>
  createHash("sha256")
    .update(await readFile(file))
    .digest("hex");

function publish(path: string, archive: Buffer, signature: string) {
  archives.set(path, archive);
  const address = server.address() as AddressInfo;
  manifest = {
    version: "0.1.173",
    notes: "Correções",
    pub_date: "2026-12-15T20:00:00Z",
    platforms: { "linux-x86_64": { url: `http://127.0.0.1:${address.port}${path}`, signature } },
  };
}

async function check(): Promise<{ rid: number; version: string; currentVersion: string }> {
  return main.value("plugin:updater|check");
}

beforeAll(async () => {
  folder = await mkdtemp(join(tmpdir(), "murvela-update-"));
  installDir = join(folder, "install");
  marker = join(folder, "started-new-version");
  await mkdir(installDir);
  await copyFile(murvelaTestBuild, join(installDir, "murvela"));
  await chmod(join(installDir, "murvela"), 0o755);

  // The new version: a program file that records it ran, then runs the real program from a copy of its own, so
  // that nothing the restarted program does (its own update check at start) can reach the build folder.
  const ownCopy = join(folder, "program");
  await mkdir(ownCopy);
  await copyFile(murvelaTestBuild, join(ownCopy, "murvela"));
  await chmod(join(ownCopy, "murvela"), 0o755);
  const release = join(folder, "release");
  await mkdir(release);
  await writeFile(
    join(release, "murvela"),
    `#!/bin/sh\necho started >> '${marker}'\nexec '${join(ownCopy, "murvela")}' "$@"\n`,
  );
  await chmod(join(release, "murvela"), 0o755);
  await writeFile(join(release, "NOTICE"), "versão nova\n");
  await run("tar", ["-czf", join(folder, "release.tar.gz"), "-C", release, "."]);
  goodArchive = await readFile(join(folder, "release.tar.gz"));

  server = createServer((req, res) => {
    if (req.url === "/first/updates/latest.json") {
      res.writeHead(503).end("fora do ar");
    } else if (req.url === "/second/updates/latest.json") {
      if (manifest === null) res.writeHead(204).end();
      else res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(manifest));
    } else if (req.url && archives.has(req.url)) {
      const archive = archives.get(req.url)!;
      res
        .writeHead(200, { "content-type": "application/gzip", "content-length": archive.length })
        .end(archive);
    } else {
      res.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = (server.address() as AddressInfo).port;

  display = await startDisplay();
  program = await startDesktop(
    display,
    {
      MURVELA_TEST_UPDATER_PUBKEY: key.publicKeySetting,
      MURVELA_TEST_UPDATER_ENDPOINTS: `http://127.0.0.1:${port}/first/updates/latest.json http://127.0.0.1:${port}/second/updates/latest.json`,
    },
    ["sh", "-c", 'exec "$0"', join(installDir, "murvela")],
  );
  main = await Probe.on(await program.page((url) => url.startsWith("murvela://app/")));
});

afterAll(async () => {
  main?.page.close();
  await program?.stop();
  await display?.stop();
  await new Promise((resolve) => server?.close(resolve));
  if (folder) await rm(folder, { recursive: true, force: true });
});

describe("the updater", () => {
  it("refuses a tampered archive or another key's signature and changes nothing", async () => {
    const before = await sha(join(installDir, "murvela"));
    const tampered = Buffer.from(goodArchive);
    tampered[tampered.length - 20] ^= 0xff;
    const cases = [
      {
        path: "/tampered.tar.gz",
        archive: tampered,
        signature: key.sign(goodArchive),
        error: "Assinatura da atualização inválida.",
      },
      {
        path: "/other-key.tar.gz",
        archive: goodArchive,
        signature: otherKey.sign(goodArchive),
        error: "A atualização foi assinada com outra chave.",
      },
    ];
    for (const { path, archive, signature, error } of cases) {
      publish(path, archive, signature);
      const update = await check();
      expect(update).toMatchObject({ version: "0.1.173", currentVersion: "0.1.172" });
      expect(await main.invoke("plugin:updater|download_and_install", { rid: update.rid })).toEqual({
        ok: false,
        value: error,
      });
      expect(await main.invoke("plugin:updater|install", { rid: update.rid })).toEqual({
        ok: false,
        value: "A atualização ainda não foi baixada.",
      });
    }
    expect(await sha(join(installDir, "murvela"))).toBe(before);
    expect(await readdir(installDir)).toEqual(["murvela"]);
  });

  it("installs a good archive with progress and restarts into it", async () => {
    publish("/good.tar.gz", goodArchive, key.sign(goodArchive));
    const update = await check();
    await main.listen("updater:progress");
    await main.value("plugin:updater|download", { rid: update.rid });
    // Only this download's events: the page's own update flow may be listening too.
    const events = ((await main.events("updater:progress")) as ProgressEvent[]).filter(
      (e) => e.rid === update.rid,
    );
    expect(events[0]).toEqual({
      rid: update.rid,
      event: "Started",
      data: { contentLength: goodArchive.length },
    });
    expect(events.at(-1)).toEqual({ rid: update.rid, event: "Finished" });
    const received = events
      .filter((e) => e.event === "Progress")
      .reduce((sum, e) => sum + e.data!.chunkLength!, 0);
    expect(received).toBe(goodArchive.length);

    await main.value("plugin:updater|install", { rid: update.rid });
    expect(await readFile(join(installDir, "NOTICE"), "utf8")).toBe("versão nova\n");
    await expect(stat(marker)).rejects.toThrow();
    // Installed: the restarted program finds nothing newer at its start.
    manifest = null;

    await main.invoke("plugin:process|restart").catch(() => undefined);
    main.page.close();
    await waitFor(
      "the new version to start",
      async () => ((await readFile(marker, "utf8").catch(() => "")) ? true : undefined),
      kFirstPageMs,
    );
    main = await waitFor(
      "the program to come back",
      async () => {
        const page = await program.page((url) => url.startsWith("murvela://app/")).catch(() => undefined);
        if (!page) return undefined;
        const probe = await Probe.on(page);
        return (await probe.value("plugin:app|version")) === "0.1.172" ? probe : undefined;
      },
      kFirstPageMs,
    );
    expect(program.process.exitCode).toBeNull();
  });
});
