// The test page lays nothing out, and a windowed list draws no rows in a view of no height: this gives every
// element a height for the suite.
import { afterEach, beforeEach } from "vitest";

export function giveListsAHeight(px: number): void {
  const builtIn = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientHeight");
  beforeEach(() => {
    Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => px });
  });
  afterEach(() => {
    if (builtIn) Object.defineProperty(HTMLElement.prototype, "clientHeight", builtIn);
  });
}
