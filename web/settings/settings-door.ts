import { useSyncExternalStore } from "react";

export type SettingsSectionId =
  | "account"
  | "profile"
  | "voice"
  | "binds"
  | "appearance"
  | "notifications"
  | "changelog"
  | "about"
  | "logout";

export interface SettingsDoor {
  open: boolean;
  section: SettingsSectionId;
}

// The one settings modal of the main window, opened from wherever the user asks for it (the user panel's
// button, its profile popover, the noise popover's link); the last section asked for is remembered.
let state: SettingsDoor = { open: false, section: "account" };
const listeners = new Set<() => void>();

function set(next: SettingsDoor): void {
  if (next.open === state.open && next.section === state.section) return;
  state = next;
  for (const listener of listeners) listener();
}

export function openSettings(section: SettingsSectionId = state.section): void {
  set({ open: true, section });
}

export function closeSettings(): void {
  set({ ...state, open: false });
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export const settingsDoorState = (): SettingsDoor => state;

export function useSettingsDoor(): SettingsDoor {
  return useSyncExternalStore(subscribe, settingsDoorState);
}
