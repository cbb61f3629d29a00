import { useEffect, type RefObject } from "react";

/**
 * Closes a composer pop-over on a mouse press outside it or on Escape. A press on an element carrying `toggleAttr`
 * does not count: that button opens and closes the pop-over itself.
 */
export function usePopoverDismiss(
  root: RefObject<HTMLElement | null>,
  toggleAttr: string,
  onClose: () => void,
): void {
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      const target = event.target as Element | null;
      if (!target || root.current?.contains(target)) return;
      if (target.closest?.(`[${toggleAttr}]`)) return;
      onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [root, toggleAttr, onClose]);
}
