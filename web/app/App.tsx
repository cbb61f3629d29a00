import { LayoutProvider } from "../shell/layout/layout-context.tsx";
import { SessionProvider } from "../shell/session/SessionProvider.tsx";
import { Backdrop } from "../shell/styles/Backdrop.tsx";
import { useUiZoomKeys } from "../shell/styles/ui-scale.ts";
import { mainCallEngine, mainSessionDeps } from "../voice/call-deps.ts";
import { AppRoot } from "./AppRoot.tsx";

/** The main window's root view. */
export function App() {
  useUiZoomKeys();
  return (
    <SessionProvider deps={mainSessionDeps}>
      <LayoutProvider>
        <Backdrop />
        <AppRoot beforeSignedIn={mainCallEngine.ready} />
      </LayoutProvider>
    </SessionProvider>
  );
}
