import { useEffect, useRef, type RefObject } from "react";
import { useEscapeLayer } from "../../shell/ui/escape-layers.ts";

/**
 * Whether a press landed on a button that opens and closes that popover itself (`data-popover-toggle` names it):
 * such a press belongs to the button, so the popover does not close on its mouse-down only to reopen on its click.
 */
export const pressedOnToggle =
  (...names: string[]) =>
  (target: Element): boolean =>
    names.some((name) => target.closest(`[data-popover-toggle="${name}"]`) !== null);

/**
 * A popover closes on Escape and on a press outside it. The outside listener is attached after the opening event
 * has run its course, so the press that opened the popover does not close it; presses on `ignore` do not count.
 */
export function usePopoverClose(
  ref: RefObject<HTMLElement | null>,
  onClose: () => void,
  ignore?: (target: Element) => boolean,
): void {
  const close = useRef(onClose);
  const skip = useRef(ignore);
  useEffect(() => {
    close.current = onClose;
    skip.current = ignore;
  });
  useEscapeLayer(true, () => close.current());
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      const target = event.target as Element | null;
      if (!target || ref.current?.contains(target)) return;
      if (skip.current?.(target)) return;
      close.current();
    };
    const timer = setTimeout(() => document.addEventListener("mousedown", onPress, true), 0);
    return () => {
      clearTimeout(timer);
      document.removeEventListener("mousedown", onPress, true);
    };
  }, [ref]);
}
