import { LayoutProvider } from "../shell/layout/layout-context.tsx";
import { SessionProvider } from "../shell/session/SessionProvider.tsx";
import { Backdrop } from "../shell/styles/Backdrop.tsx";
import { useUiZoomKeys } from "../shell/styles/ui-scale.ts";
import { mainEngine, mainSessionDeps } from "../voice/call-deps.ts";
import { VoiceMediaProvider } from "../voice/media/VoiceMediaContext.tsx";
import { AppRoot } from "./AppRoot.tsx";

/** The main window's root view. */
export function App() {
  useUiZoomKeys();
  return (
    <SessionProvider deps={mainSessionDeps}>
      <VoiceMediaProvider media={mainEngine.media}>
        <LayoutProvider>
          <Backdrop />
          <AppRoot beforeSignedIn={mainEngine.ready} />
        </LayoutProvider>
      </VoiceMediaProvider>
    </SessionProvider>
  );
}
