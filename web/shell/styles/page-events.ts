import { useEffect } from "react";

/** Raises a page event on this window; with a detail it is a custom event. */
export function dispatchPageEvent(name: string, detail?: unknown, plain = false): void {
  window.dispatchEvent(plain ? new Event(name) : new CustomEvent(name, { detail }));
}

/** Calls `onEvent` for every one of the named page events while the view is mounted. */
export function usePageEvents(names: readonly string[], onEvent: (event: Event) => void): void {
  const key = names.join(" ");
  useEffect(() => {
    const list = key.split(" ");
    for (const name of list) window.addEventListener(name, onEvent);
    return () => {
      for (const name of list) window.removeEventListener(name, onEvent);
    };
  }, [key, onEvent]);
}
