// Test-only: at most a few desktop programs run at once across the run's worker processes. A file that starts the
// program takes a slot (a lock file holding its process id) before its own hooks run and gives it back after them.
import { open, readFile, unlink } from "node:fs/promises";
import { join } from "node:path";

const marker = Symbol.for("murvela.e2e.desktopSuite");

/** Marks the running test file as one that starts the desktop program. */
export function markDesktopSuite(): void {
  (globalThis as Record<symbol, unknown>)[marker] = true;
}

export function isDesktopSuite(): boolean {
  return (globalThis as Record<symbol, unknown>)[marker] === true;
}

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return (error as NodeJS.ErrnoException).code === "EPERM";
  }
}

/** Waits for one of `count` slots in `dir`; the returned function gives it back. */
export async function takeSlot(dir: string, count: number): Promise<() => Promise<void>> {
  for (;;) {
    for (let i = 0; i < count; i++) {
      const file = join(dir, `slot-${i}`);
      try {
        const handle = await open(file, "wx");
        await handle.writeFile(String(process.pid));
        await handle.close();
        return () => unlink(file).catch(() => undefined);
      } catch (error) {
        if ((error as NodeJS.ErrnoException).code !== "EEXIST") throw error;
        // A worker that died holding a slot leaves it behind: free it.
        const holder = Number(await readFile(file, "utf8").catch(() => ""));
        if (holder && !alive(holder)) await unlink(file).catch(() => undefined);
      }
    }
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}
