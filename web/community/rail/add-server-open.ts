// Whether the add-server dialog is open. It is held here, not in the view that opened it: the welcome that opens it
// is gone the moment the new server exists, and the dialog still has the invite link to show.
import { useSyncExternalStore } from "react";

let open = false;
const listeners = new Set<() => void>();

export function setAddServerOpen(next: boolean): void {
  if (open === next) return;
  open = next;
  for (const listener of [...listeners]) listener();
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => void listeners.delete(listener);
};

export const useAddServerOpen = (): boolean => useSyncExternalStore(subscribe, () => open);
