import type { ComponentType } from "react";
import { App } from "../App.tsx";
import { CallWidgetWindow } from "../../shell/companion/CallWidgetWindow.tsx";
import { OverlayWindow } from "../../shell/companion/OverlayWindow.tsx";
import { PartyWidgetWindow } from "../../shell/companion/PartyWidgetWindow.tsx";
import type { WindowKind } from "./window-kind.ts";

export const ROOTS: Record<WindowKind, ComponentType> = {
  main: App,
  overlay: OverlayWindow,
  "call-widget": CallWidgetWindow,
  "party-widget": PartyWidgetWindow,
};
