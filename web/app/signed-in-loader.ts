// Fetches the signed-in part of the main window: as soon as a user is there, or in idle time once the first screen
// is on the display, so that signing in rarely waits for it.
import { useEffect, useState, useSyncExternalStore } from "react";
import { logFailure } from "../core/failures.ts";
import { afterFirstScreen } from "../core/first-paint.ts";
import type * as SignedIn from "./signed-in.tsx";

export type SignedInModule = typeof SignedIn;

let loaded: SignedInModule | null = null;
let loading: Promise<SignedInModule> | null = null;
const listeners = new Set<() => void>();

/** Fetches the signed-in part once, and with it what its views need ready (the voice engine, in the program). */
export function loadSignedIn(before: () => Promise<unknown> = async () => {}): Promise<SignedInModule> {
  return (loading ??= Promise.all([import("./signed-in.tsx"), before()]).then(
    ([module]) => {
      loaded = module;
      for (const listener of listeners) listener();
      return module;
    },
    (error: unknown) => {
      // A failed fetch is tried again at the next need.
      loading = null;
      throw error;
    },
  ));
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};

/** Pauses before each new try after a failed fetch, the last one repeated. */
const kRetryMs = [1_000, 2_000, 5_000, 10_000, 30_000];

/**
 * The signed-in part once it is there; while `wanted`, it is fetched, and fetched again after a pause when that
 * fails, so a signed-in user never stays on the splash for one failed fetch.
 */
export function useSignedIn(wanted: boolean, before?: () => Promise<unknown>): SignedInModule | null {
  const module = useSyncExternalStore(subscribe, () => loaded);
  const [failures, setFailures] = useState(0);
  useEffect(() => {
    if (!wanted || loaded) return;
    let gone = false;
    let retry: ReturnType<typeof setTimeout> | undefined;
    loadSignedIn(before).catch((error: unknown) => {
      logFailure("signed-in views")(error);
      if (gone) return;
      retry = setTimeout(() => setFailures((n) => n + 1), kRetryMs[Math.min(failures, kRetryMs.length - 1)]);
    });
    return () => {
      gone = true;
      clearTimeout(retry);
    };
  }, [wanted, before, failures]);
  return module;
}

/** Fetches the signed-in part once the first screen is on the display and the renderer has nothing else to do. */
export function loadSignedInWhenIdle(before?: () => Promise<unknown>): () => void {
  const load = () => void loadSignedIn(before).catch(logFailure("signed-in views"));
  let stopIdle = () => {};
  const stopWaiting = afterFirstScreen(() => {
    if (typeof requestIdleCallback !== "function") return load();
    const idle = requestIdleCallback(load, { timeout: 3000 });
    stopIdle = () => cancelIdleCallback(idle);
  });
  return () => {
    stopWaiting();
    stopIdle();
  };
}
