import { invokePlugin } from "./host.ts";

/** Start at login: an entry in the desktop's autostart folder. */
export function enable(): Promise<void> {
  return invokePlugin<void>("autostart", "enable");
}

export function disable(): Promise<void> {
  return invokePlugin<void>("autostart", "disable");
}

export function isEnabled(): Promise<boolean> {
  return invokePlugin<boolean>("autostart", "is_enabled");
}
