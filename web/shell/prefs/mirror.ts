import { loadStore } from "../../host/store.ts";
import { platform } from "../platform/platform.ts";
import { createPrefsMirror, PREFS_FILE } from "./prefs-mirror.ts";

let mirror: ReturnType<typeof createPrefsMirror> | null = null;

/**
 * Mirrors the page's preferences into the native preferences file; resolves when it runs or gave up, never rejects.
 * `fileIsSource` is for pages on the plain origin: they take the file's preferences as they are.
 */
export function startPrefsMirror(options: { fileIsSource?: boolean } = {}): Promise<void> {
  mirror = createPrefsMirror({
    isDesktop: platform.isDesktop,
    openStore: () => loadStore(PREFS_FILE, { autoSave: false }),
    fileIsSource: options.fileIsSource ?? false,
  });
  return mirror.startPrefsMirror();
}

/** (Re)starts the 300 ms timer that saves the preferences file. */
export function schedulePrefsSave(): void {
  mirror?.schedulePrefsSave();
}
