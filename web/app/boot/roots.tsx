import type { ComponentType } from "react";
import { App } from "../app/App.tsx";
import { CallWidgetWindow } from "../companion/CallWidgetWindow.tsx";
import { OverlayWindow } from "../companion/OverlayWindow.tsx";
import { PartyWidgetWindow } from "../companion/PartyWidgetWindow.tsx";
import type { WindowKind } from "./window-kind.ts";

export const ROOTS: Record<WindowKind, ComponentType> = {
  main: App,
  overlay: OverlayWindow,
  "call-widget": CallWidgetWindow,
  "party-widget": PartyWidgetWindow,
};
