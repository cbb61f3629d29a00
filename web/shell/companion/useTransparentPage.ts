import { useLayoutEffect } from "react";

/** Companion windows are transparent: neither the document nor the body may paint a background. */
export function useTransparentPage(): void {
  useLayoutEffect(() => {
    document.documentElement.style.background = "transparent";
    document.body.style.background = "transparent";
  }, []);
}
