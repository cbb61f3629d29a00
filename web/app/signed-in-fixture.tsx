// Test-only: the main window of a signed-in start, with what the signed-in views need ready held by the test.
import { render } from "@testing-library/react";
import { makeSignedInSession } from "../core/session/session-fakes.ts";
import { LayoutProvider } from "../shell/layout/layout-context.tsx";
import { SessionProvider, useSessionSlice } from "../shell/session/SessionProvider.tsx";
import { AppRoot } from "./AppRoot.tsx";

/** Renders the main window for a signed-in user; `restored()` says when the session has its user back. */
export function renderSignedInStart(beforeSignedIn: () => Promise<unknown>): { restored: () => boolean } {
  const env = makeSignedInSession({ id: "me", name: "Eu" }, []);
  let restored = false;
  function Probe() {
    restored = useSessionSlice("account", (s) => s.user !== null && !s.authRestoring);
    return null;
  }
  render(
    <SessionProvider deps={() => env.deps}>
      <LayoutProvider>
        <Probe />
        <AppRoot gameAtStart={false} beforeSignedIn={beforeSignedIn} />
      </LayoutProvider>
    </SessionProvider>,
  );
  return { restored: () => restored };
}
