import { LayoutProvider } from "../layout/layout-context.tsx";
import { SessionProvider } from "../session/SessionProvider.tsx";
import { Backdrop } from "../styles/Backdrop.tsx";
import { useUiZoomKeys } from "../styles/ui-scale.ts";
import { AppRoot } from "./AppRoot.tsx";

/** The main window's root view. */
export function App() {
  useUiZoomKeys();
  return (
    <SessionProvider>
      <LayoutProvider>
        <Backdrop />
        <AppRoot />
      </LayoutProvider>
    </SessionProvider>
  );
}
