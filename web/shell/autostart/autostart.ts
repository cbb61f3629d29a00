// Start at login: on by default, so the program's first start in the desktop shell turns it on.
import * as autostartPlugin from "../../host/autostart.ts";
import { platform } from "../platform/platform.ts";
import { PREF_KEYS } from "../prefs/keys.ts";
import { readPref, writePref } from "../prefs/storage.ts";

export interface AutostartDeps {
  isDesktop: boolean;
  enable(): Promise<void>;
  disable(): Promise<void>;
}

const shellDeps: AutostartDeps = {
  get isDesktop() {
    return platform.isDesktop;
  },
  enable: () => autostartPlugin.enable(),
  disable: () => autostartPlugin.disable(),
};

export const autostartEnabled = (): boolean => readPref(PREF_KEYS.autostart) !== "false";

/** Once per start of the main window: applies the stored choice, which is "on" until the user says otherwise. */
export async function applyAutostartAtBoot(deps: AutostartDeps = shellDeps): Promise<void> {
  if (!deps.isDesktop || !autostartEnabled()) return;
  try {
    await deps.enable();
    writePref(PREF_KEYS.autostart, "true");
  } catch {
    // the desktop refused the entry; the next start tries again
  }
}

/** True when applied; false outside the desktop shell or when the desktop refused (then nothing is stored). */
export async function setAutostart(on: boolean, deps: AutostartDeps = shellDeps): Promise<boolean> {
  if (!deps.isDesktop) return false;
  try {
    await (on ? deps.enable() : deps.disable());
  } catch {
    return false;
  }
  writePref(PREF_KEYS.autostart, on ? "true" : "false");
  return true;
}
