// A signed-in start whose first fetch of the signed-in views fails: in a file of its own, as the page keeps them
// once fetched.
import { cleanup, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { renderSignedInStart } from "./signed-in-fixture.tsx";

afterEach(cleanup);

it("fetches the signed-in views again after a failed fetch, and the user reaches the app", async () => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
  // Both the fetch for the user and the one in idle time after the first paint fail.
  let tries = 0;
  const before = async () => {
    if (++tries <= 2) throw new Error("offline");
  };
  const start = renderSignedInStart(before);
  await waitFor(() => expect(start.restored()).toBe(true), { timeout: 20_000 });
  // the first import of the signed-in views compiles most of the app: slow on a loaded machine
  expect(await screen.findByRole("navigation", { name: "Navegação" }, { timeout: 100_000 })).toBeTruthy();
  expect(tries).toBeGreaterThanOrEqual(3);
  expect(console.warn).toHaveBeenCalledWith("signed-in views: offline");
}, 120_000);
