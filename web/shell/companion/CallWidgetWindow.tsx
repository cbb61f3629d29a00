import { useTransparentPage } from "./useTransparentPage.ts";

/** The call-widget window's root. */
export function CallWidgetWindow() {
  useTransparentPage();
  return <div data-root="call-widget" />;
}
