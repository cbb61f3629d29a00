// The address the full-window image viewer shows, or null; one viewer for the whole page.
import { useSyncExternalStore } from "react";

let current: string | null = null;
const listeners = new Set<() => void>();

function set(address: string | null): void {
  current = address;
  for (const listener of [...listeners]) listener();
}

export const openImageViewer = (address: string) => set(address);
export const closeImageViewer = () => set(null);

export function useImageViewerAddress(): string | null {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => current,
  );
}
