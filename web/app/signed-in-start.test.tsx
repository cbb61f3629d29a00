// A signed-in start while the signed-in views are still on their way: in a file of its own, as the page fetches
// them once.
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { makeSignedInSession } from "../core/session/session-fakes.ts";
import { LayoutProvider } from "../shell/layout/layout-context.tsx";
import { SessionProvider, useSessionSlice } from "../shell/session/SessionProvider.tsx";
import { AppRoot } from "./AppRoot.tsx";

afterEach(cleanup);

it("shows the splash, never the sign-in screen, until the signed-in views are there", async () => {
  const env = makeSignedInSession({ id: "me", name: "Eu" }, []);
  let release = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  let restored = false;
  function Probe() {
    restored = useSessionSlice("account", (s) => s.user !== null && !s.authRestoring);
    return null;
  }
  render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>
        <Probe />
        <AppRoot gameAtStart={false} beforeSignedIn={() => held} />
      </LayoutProvider>
    </SessionProvider>,
  );
  await waitFor(() => expect(restored).toBe(true), { timeout: 20_000 });
  expect(screen.getByRole("status").textContent).toMatch(/Murvela…/);
  expect(screen.queryByRole("button", { name: "Entrar" })).toBeNull();
  release();
  // the first import of the signed-in views compiles most of the app: slow on a loaded machine
  expect(await screen.findByRole("navigation", { name: "Navegação" }, { timeout: 100_000 })).toBeTruthy();
  expect(screen.queryByRole("button", { name: "Entrar" })).toBeNull();
}, 120_000);
