import { mkdir, readFile, rename, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll } from "vitest";
import { LocalService } from "../../../web/core/testing/local-service.ts";

// The packed front end talks to the address it was built with: the local service's usual port.
export const kBuiltServicePort = 8787;

const kLockDir = join(tmpdir(), `murvela-e2e-port-${kBuiltServicePort}.lock`);

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return (error as NodeJS.ErrnoException).code === "EPERM";
  }
}

/**
 * Holds the built port for this suite alone until the returned release is called. Suites that run side by side
 * and each need the port wait their turn here instead of racing for it; a lock left by a process that died is
 * taken over.
 */
export async function lockBuiltPort(): Promise<() => Promise<void>> {
  const owner = join(kLockDir, "owner");
  const deadline = Date.now() + 20 * 60_000;
  for (;;) {
    try {
      await mkdir(kLockDir);
      await writeFile(owner, String(process.pid));
      let released = false;
      // Once only: a second call would remove a lock another suite has taken since.
      return async () => {
        if (released) return;
        released = true;
        await rm(kLockDir, { recursive: true, force: true });
      };
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== "EEXIST") throw error;
    }
    const pid = Number(await readFile(owner, "utf8").catch(() => ""));
    if (pid > 0 && !alive(pid)) {
      // Moved aside first, so only one waiter takes a dead owner's lock over.
      const aside = `${kLockDir}.${process.pid}.stale`;
      if (
        await rename(kLockDir, aside).then(
          () => true,
          () => false,
        )
      )
        await rm(aside, { recursive: true, force: true });
      continue;
    }
    if (Date.now() > deadline) throw new Error(`port ${kBuiltServicePort} stayed locked by process ${pid}`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

let heldForSuite: (() => Promise<void>) | undefined;

/**
 * Takes the built port for this suite in a hook of its own, registered before the suite's setup: waiting while other
 * suites hold it is then not part of the setup's time. The next startOnBuiltPort uses it; the suite's end frees it
 * whatever its setup did.
 */
export function holdBuiltPortForSuite(): void {
  beforeAll(async () => {
    heldForSuite = await lockBuiltPort();
  }, 30 * 60_000);
  afterAll(async () => {
    await heldForSuite?.();
    heldForSuite = undefined;
  });
}

/** Starts the local service on the built port, held for this suite until the service stops. */
export async function startOnBuiltPort(): Promise<LocalService> {
  const release = heldForSuite ?? (await lockBuiltPort());
  heldForSuite = undefined;
  const deadline = Date.now() + 60_000;
  for (;;) {
    try {
      const service = await LocalService.start(kBuiltServicePort);
      const stop = service.stop.bind(service);
      service.stop = async () => {
        try {
          await stop();
        } finally {
          await release();
        }
      };
      return service;
    } catch (error) {
      // Another program on this machine, not one of these suites, may hold the port a moment.
      if (Date.now() > deadline) {
        await release();
        throw error;
      }
      await new Promise((resolve) => setTimeout(resolve, 1000));
    }
  }
}
