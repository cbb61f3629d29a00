// Test-only: local storage that refuses every use, as a browser with site storage turned off does.
import { vi } from "vitest";

/** Until `vi.unstubAllGlobals()`, every read, write and removal of local storage throws. */
export function blockStorage(): void {
  const refuse = (): never => {
    throw new DOMException("The operation is insecure.", "SecurityError");
  };
  vi.stubGlobal("localStorage", {
    getItem: refuse,
    setItem: refuse,
    removeItem: refuse,
    clear: refuse,
    key: refuse,
    get length() {
      return refuse();
    },
  });
}
