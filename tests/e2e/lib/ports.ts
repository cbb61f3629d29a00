import { createServer } from "node:net";

/** A port that was free on 127.0.0.1 a moment ago. */
export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      if (address === null || typeof address === "string") return reject(new Error("no port"));
      server.close(() => resolve(address.port));
    });
  });
}

/** How long a condition may take on a loaded two-core machine before the wait fails. */
export const kWaitMs = 30_000;

/** From a desktop program's start to its first page: the web engine's own processes start first. */
export const kFirstPageMs = 60_000;
/** A page load in chromium among several busy pages. */
export const kPageLoadMs = 120_000;

/** Polls `probe` until it returns a value or the deadline passes. */
export async function waitFor<T>(what: string, probe: () => Promise<T | undefined>, timeoutMs = kWaitMs): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let lastError: unknown;
  while (Date.now() < deadline) {
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A check that never answers (a page whose renderer died) must not outlast the wait.
    const unanswered = new Promise<never>((_, fail) => {
      timer = setTimeout(
        () => fail(new Error("the check did not answer")),
        Math.max(0, deadline - Date.now()),
      );
    });
    try {
      const value = await Promise.race([probe(), unanswered]);
      if (value !== undefined) return value;
    } catch (error) {
      lastError = error;
    } finally {
      clearTimeout(timer);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${String(lastError)}` : ""}`);
}
