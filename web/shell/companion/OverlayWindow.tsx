import { useTransparentPage } from "./useTransparentPage.ts";

/** The overlay window's root. */
export function OverlayWindow() {
  useTransparentPage();
  return <div data-root="overlay" />;
}
