import { useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode, type RefObject } from "react";
import { useIsMobile } from "../../shell/layout/layout-context.tsx";
import { onPageSizeChange } from "../../shell/layout/page-size-change.ts";
import { pageRect } from "../../shell/ui/page-geometry.ts";
import { usePopoverDismiss } from "./use-popover-dismiss.ts";
import { CloseButton } from "../../shell/ui/CloseButton.tsx";

export interface PickerPanelProps {
  label: string;
  /** The width on a wide screen; on a narrow one the panel spans the composer. */
  wideWidth: string;
  /** The attribute of the button that opens the panel: a click on it is left to the button. */
  toggleAttr: string;
  searchRef: RefObject<HTMLInputElement | null>;
  search: {
    value: string;
    placeholder: string;
    label: string;
    onChange(value: string): void;
    onKeyDown?(event: KeyboardEvent<HTMLInputElement>): void;
  };
  onClose(): void;
  children: ReactNode;
}

const MIN_PICKER_HEIGHT = 160;

/**
 * The height a pop-over above the composer has before it reaches the top of the conversation: at a large UI scale
 * in a small window that is less than its own height, and what sticks out would be cut off.
 */
function useRoomAbove(panel: RefObject<HTMLElement | null>): number | null {
  const [room, setRoom] = useState<number | null>(null);
  useLayoutEffect(() => {
    const anchor = panel.current?.offsetParent;
    const area = panel.current?.closest("section");
    if (!anchor || !area) return;
    const measure = () => {
      const above = pageRect(anchor).top - pageRect(area).top - 16;
      // Without a layout (a test's document) there is nothing to fit.
      setRoom(above > 0 ? Math.max(MIN_PICKER_HEIGHT, above) : null);
    };
    measure();
    return onPageSizeChange(measure);
  }, [panel]);
  return room;
}

/** A composer pop-over with a search box and a close button above what the search shows. */
export function PickerPanel({
  label,
  wideWidth,
  toggleAttr,
  searchRef,
  search,
  onClose,
  children,
}: PickerPanelProps) {
  const narrow = useIsMobile();
  const root = useRef<HTMLDivElement>(null);
  usePopoverDismiss(root, toggleAttr, onClose);
  const maxHeight = useRoomAbove(root);
  return (
    <div
      ref={root}
      role="dialog"
      aria-label={label}
      className={`m2-pop absolute bottom-full z-30 mb-2 flex flex-col overflow-hidden rounded-lg ${
        narrow ? "inset-x-4 h-[320px]" : `right-4 h-[380px] max-w-[calc(100%-2rem)] ${wideWidth}`
      }`}
      style={maxHeight === null ? undefined : { maxHeight }}
    >
      <div className="flex items-center gap-2 p-2">
        <input
          ref={searchRef}
          value={search.value}
          placeholder={search.placeholder}
          aria-label={search.label}
          className="min-w-0 flex-1 rounded bg-surface-1 px-2 py-1 text-[14px] text-text-1 outline-none"
          onChange={(event) => search.onChange(event.target.value)}
          onKeyDown={search.onKeyDown}
        />
        <CloseButton className="m2-press rounded p-1 text-text-2" onClose={onClose} />
      </div>
      {children}
    </div>
  );
}
