// A signed-in start while the signed-in views are still on their way: in a file of its own, as the page fetches
// them once.
import { cleanup, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { renderSignedInStart } from "./signed-in-fixture.tsx";

afterEach(cleanup);

it("shows the splash, never the sign-in screen, until the signed-in views are there", async () => {
  let release = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  const start = renderSignedInStart(() => held);
  await waitFor(() => expect(start.restored()).toBe(true), { timeout: 20_000 });
  expect(screen.getByRole("status").textContent).toMatch(/Murvela…/);
  expect(screen.queryByRole("button", { name: "Entrar" })).toBeNull();
  release();
  // the first import of the signed-in views compiles most of the app: slow on a loaded machine
  expect(await screen.findByRole("navigation", { name: "Navegação" }, { timeout: 100_000 })).toBeTruthy();
  expect(screen.queryByRole("button", { name: "Entrar" })).toBeNull();
}, 120_000);
