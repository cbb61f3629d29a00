import type { ComponentType } from "react";
import type { WindowKind } from "./window-kind.ts";

export interface RootModule {
  Root: ComponentType;
}

/**
 * Each window kind's root, in a chunk of its own: a window loads the code its root needs and nothing of the other
 * kinds'. The main window's chunk also starts its audio probe.
 */
export const ROOT_LOADERS: Record<WindowKind, () => Promise<RootModule>> = {
  main: () => import("./main-window.tsx"),
  overlay: () => import("../../shell/companion/OverlayWindow.tsx").then((m) => ({ Root: m.OverlayWindow })),
  "call-widget": () =>
    import("../../shell/companion/CallWidgetWindow.tsx").then((m) => ({ Root: m.CallWidgetWindow })),
  "party-widget": () =>
    import("../../shell/companion/PartyWidgetWindow.tsx").then((m) => ({ Root: m.PartyWidgetWindow })),
};
