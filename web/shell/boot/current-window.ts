import { getHostTransport } from "../../host/transport.ts";
import { isCallWidget, isOverlay, isPartyWidget, type WindowKind } from "./window-kind.ts";

// Decided once when the page's script is evaluated; only the boot reads these.
const search = typeof location === "undefined" ? "" : location.search;
const label = () => getHostTransport()?.windowLabel;

export const isCallWidgetWindow = isCallWidget(search, label);
export const isPartyWidgetWindow = isPartyWidget(search, label);
export const isOverlayWindow = isOverlay(search, label);
export const isCompanionWindow = isCallWidgetWindow || isPartyWidgetWindow || isOverlayWindow;

export const windowKind: WindowKind = isCallWidgetWindow
  ? "call-widget"
  : isPartyWidgetWindow
    ? "party-widget"
    : isOverlayWindow
      ? "overlay"
      : "main";
