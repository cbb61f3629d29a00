import { logFailure } from "../core/failures.ts";
import { LayoutProvider } from "../shell/layout/layout-context.tsx";
import { SessionProvider } from "../shell/session/SessionProvider.tsx";
import { Backdrop } from "../shell/styles/Backdrop.tsx";
import { useUiZoomKeys } from "../shell/styles/ui-scale.ts";
import { mainEngine, mainSessionDeps } from "../voice/call-deps.ts";
import { VoiceMediaProvider } from "../voice/media/VoiceMediaContext.tsx";
import { AppRoot } from "./AppRoot.tsx";
import { loadSignedIn } from "./signed-in-loader.ts";

// A stored token means a signed-in start: its views are fetched beside the account's first requests. The voice
// engine is not among them; it comes at the first join.
const appSessionDeps = () => ({
  ...mainSessionDeps(),
  restoring: () => void loadSignedIn().catch(logFailure("signed-in views")),
});

/** The main window's root view. */
export function App() {
  useUiZoomKeys();
  return (
    <SessionProvider deps={appSessionDeps}>
      <VoiceMediaProvider media={mainEngine.media}>
        <LayoutProvider>
          <Backdrop />
          <AppRoot />
        </LayoutProvider>
      </VoiceMediaProvider>
    </SessionProvider>
  );
}
