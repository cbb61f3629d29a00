import { getHostTransport } from "../../host/transport.ts";
import { isCallWidget, isOverlay, isPartyWidget, kindOf, type WindowKind } from "./window-kind.ts";

// Decided once when the page's script is evaluated; only the boot reads these.
const search = typeof location === "undefined" ? "" : location.search;
const label = () => getHostTransport()?.windowLabel;

export const isCallWidgetWindow = isCallWidget(search, label);
export const isPartyWidgetWindow = isPartyWidget(search, label);
export const isOverlayWindow = isOverlay(search, label);

export const windowKind: WindowKind = kindOf({
  callWidget: isCallWidgetWindow,
  partyWidget: isPartyWidgetWindow,
  overlay: isOverlayWindow,
});
