// The title bar's update policy: a check at start and every 30 minutes, a download on its own when automatic
// updating is on, an install right away only at start and outside a voice room, and the button's click.
import type { PlatformBridge } from "../platform/platform.ts";
import { describeReason } from "../logging/log-line.ts";

export const UPDATE_CHECK_INTERVAL_MS = 30 * 60 * 1000;

export interface UpdateState {
  version: string | null;
  mode: "auto" | "manual" | null;
  ready: boolean;
  progress: number | null;
}

export interface UpdatePolicyDeps {
  platform: Pick<PlatformBridge, "checkForUpdate" | "downloadUpdate" | "installUpdate">;
  autoUpdateEnabled(): boolean;
  /** Read at the moment of deciding, never cached: the user may join or leave a room meanwhile. */
  inRoom(): boolean;
  /** Where a failed update says why; one line per failure. */
  warn(message: string, context: Record<string, unknown>): void;
  setInterval?: (fn: () => void, ms: number) => unknown;
  clearInterval?: (handle: unknown) => void;
}

export interface UpdatePolicy {
  getState(): UpdateState;
  subscribe(listener: () => void): () => void;
  /** The boot check, then the periodic ones. */
  start(): void;
  /** After this nothing changes any more, even when a running check completes, until the next start. */
  stop(): void;
  click(): Promise<void>;
}

export const INITIAL_UPDATE_STATE: UpdateState = { version: null, mode: null, ready: false, progress: null };

function reasonText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return describeReason(error);
}

export function createUpdatePolicy(deps: UpdatePolicyDeps): UpdatePolicy {
  const { platform } = deps;
  const setTimer = deps.setInterval ?? ((fn, ms) => globalThis.setInterval(fn, ms));
  const clearTimer =
    deps.clearInterval ?? ((handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>));

  let state = INITIAL_UPDATE_STATE;
  // Not shown: an operation is running, or an update is downloaded and waits for the restart.
  let busy = false;
  let live = true;
  // Each start counts up: a check belongs to the start that made it, and a stop ends what that start began.
  let run = 0;
  let timer: unknown = null;
  const listeners = new Set<() => void>();

  function set(changes: Partial<UpdateState>): void {
    if (!live) return;
    state = { ...state, ...changes };
    for (const listener of [...listeners]) listener();
  }

  const onProgress = (percent: number | null) => set({ progress: percent });

  function failed(step: string, error: unknown): void {
    if (live) deps.warn("update failed", { step, reason: reasonText(error) });
  }

  async function check(atBoot: boolean): Promise<void> {
    if (busy) return;
    const mine = run;
    const current = () => live && run === mine;
    let found: { version: string } | null = null;
    try {
      found = await platform.checkForUpdate();
    } catch {
      found = null;
    }
    if (!current() || !found) return;
    set({ version: found.version });
    if (!deps.autoUpdateEnabled() || busy) return;
    busy = true;
    set({ mode: "auto" });
    let step = "download";
    try {
      await platform.downloadUpdate(onProgress);
      if (!current()) {
        // Stopped while downloading: never restart the program from a policy that is gone.
        busy = false;
        return;
      }
      if (atBoot && !deps.inRoom()) {
        step = "install";
        // The program restarts into the new version; the page ends here.
        await platform.installUpdate();
      } else {
        set({ ready: true });
      }
    } catch (error) {
      busy = false;
      failed(step, error);
    } finally {
      set({ mode: null, progress: null });
    }
  }

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    start() {
      // A remount (React's strict mode does one at once) starts the same policy again.
      live = true;
      run++;
      void check(true);
      timer = setTimer(() => void check(false), UPDATE_CHECK_INTERVAL_MS);
    },
    stop() {
      live = false;
      if (timer !== null) clearTimer(timer);
      timer = null;
    },
    async click() {
      if (state.mode !== null) return;
      busy = true;
      set({ mode: "manual" });
      try {
        await platform.installUpdate(onProgress);
      } catch (error) {
        busy = false;
        set({ mode: null, ready: false, progress: null });
        failed("install", error);
      }
    },
  };
}

/** The update button's text, evaluated in this order. */
export function updateButtonText({ version, mode, ready, progress }: UpdateState): string {
  const percent = progress === null ? "" : ` ${progress}%`;
  if (mode === "auto") return `Atualizando para v${version ?? ""}…${percent}`;
  if (mode === "manual") return ready ? "Reiniciando…" : `Baixando…${percent}`;
  return ready ? "Reiniciar para atualizar" : `Atualizar para v${version ?? ""}`;
}
