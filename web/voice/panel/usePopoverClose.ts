import { useEffect, useRef, type RefObject } from "react";
import { useEscapeLayer } from "../../shell/dialogs/escape-layers.ts";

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
