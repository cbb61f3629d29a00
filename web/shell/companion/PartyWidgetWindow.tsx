import { useTransparentPage } from "./useTransparentPage.ts";

/** The party-widget window's root. */
export function PartyWidgetWindow() {
  useTransparentPage();
  return <div data-root="party-widget" />;
}
