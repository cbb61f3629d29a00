import { isMirroredKey } from "./keys.ts";
import { setPrefsSink, type PrefsSink } from "./storage.ts";
import { logFailure } from "../../core/failures.ts";

export const PREFS_FILE = "prefs.json";
export const PREFS_SAVE_DELAY_MS = 300;

/** The part of the shell's key-value store that the mirror uses. */
export interface PrefsStore {
  entries(): Promise<[string, unknown][]>;
  set(key: string, value: unknown): Promise<unknown>;
  delete(key: string): Promise<unknown>;
  save(): Promise<unknown>;
}

export interface PrefsMirrorDeps {
  isDesktop: boolean;
  /** Opens "prefs.json" with automatic saving off and no defaults. */
  openStore: () => Promise<PrefsStore>;
  /**
   * The file is the source of truth: the page takes every preference from it, drops what it lacks, and writes
   * nothing back at start. Pages on the plain origin keep a local storage of their own that no one else updates,
   * so writing it back would bring removed preferences back.
   */
  fileIsSource?: boolean;
  storage?: Storage;
  /** Where the mirror connects its sink for the page's later writes; the preference storage's by default. */
  connectSink?: (sink: PrefsSink) => void;
  target?: Pick<Window, "addEventListener">;
}

function localKeys(storage: Storage): string[] {
  const keys: string[] = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key !== null) keys.push(key);
  }
  return keys;
}

function textEntries(entries: [string, unknown][]): [string, string][] {
  return entries.filter(
    (entry): entry is [string, string] => typeof entry[1] === "string" && isMirroredKey(entry[0]),
  );
}

export function createPrefsMirror(deps: PrefsMirrorDeps) {
  const storage = deps.storage ?? globalThis.localStorage;
  let store: PrefsStore | null = null;
  let saveTimer: ReturnType<typeof setTimeout> | null = null;

  function schedulePrefsSave(): void {
    const open = store;
    if (!open) return;
    if (saveTimer !== null) clearTimeout(saveTimer);
    saveTimer = setTimeout(() => {
      saveTimer = null;
      open.save().catch(logFailure("prefs file"));
    }, PREFS_SAVE_DELAY_MS);
  }

  // The main window's rule: a key the page already holds keeps its local value; keys the file lacks are added to it.
  async function mergeBothWays(opened: PrefsStore): Promise<void> {
    // Read once: the boot waits for this, and nothing writes the file in between.
    const fileEntries = await opened.entries();
    for (const [key, value] of textEntries(fileEntries)) {
      if (storage.getItem(key) === null) storage.setItem(key, value);
    }
    const inFile = new Set(fileEntries.map(([key]) => key));
    for (const key of localKeys(storage)) {
      if (!isMirroredKey(key) || inFile.has(key)) continue;
      const value = storage.getItem(key);
      if (value !== null) await opened.set(key, value);
    }
    schedulePrefsSave();
  }

  async function takeFromFile(opened: PrefsStore): Promise<void> {
    const fromFile = new Map(textEntries(await opened.entries()));
    for (const key of localKeys(storage)) {
      if (isMirroredKey(key) && !fromFile.has(key)) storage.removeItem(key);
    }
    for (const [key, value] of fromFile) storage.setItem(key, value);
  }

  function mirror(key: string, write: (open: PrefsStore) => Promise<unknown>): void {
    if (store === null || !isMirroredKey(key)) return;
    write(store).then(schedulePrefsSave, logFailure("prefs file"));
  }

  const sink: PrefsSink = {
    written: (key, value) => mirror(key, (open) => open.set(key, value)),
    removed: (key) => mirror(key, (open) => open.delete(key)),
  };

  async function startPrefsMirror(): Promise<void> {
    if (!deps.isDesktop) return;
    try {
      store = await deps.openStore();
      if (deps.fileIsSource) await takeFromFile(store);
      else await mergeBothWays(store);
    } catch {
      store = null;
      return;
    }
    // Connecting only now keeps the values copied in at start from being written back.
    (deps.connectSink ?? setPrefsSink)(sink);
    (deps.target ?? window).addEventListener("beforeunload", () => {
      store?.save().catch(logFailure("prefs file"));
    });
  }

  return { startPrefsMirror, schedulePrefsSave };
}
