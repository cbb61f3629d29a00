import { Check, ChevronDown } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { useEscapeLayer } from "./escape-layers.ts";
import { pageRect, viewportSize } from "./page-geometry.ts";
import { placeDropdown, type DropdownPlacement } from "./dropdown-placement.ts";

export interface DropdownOption<V extends string> {
  value: V;
  label: string;
}

export interface DropdownProps<V extends string> {
  value: V;
  options: readonly DropdownOption<V>[];
  onChange: (value: V) => void;
  className?: string;
  size?: "md" | "sm";
  disabled?: boolean;
  "aria-label"?: string;
}

const OPEN_KEYS = new Set(["ArrowDown", "ArrowUp", "Enter", " "]);

/** A select whose list is drawn by us, so it looks the same in every style and never leaves the viewport. */
export function Dropdown<V extends string>({
  value,
  options,
  onChange,
  className = "",
  size = "md",
  disabled = false,
  "aria-label": ariaLabel,
}: DropdownProps<V>) {
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const [place, setPlace] = useState<DropdownPlacement | null>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const selectedIndex = options.findIndex((option) => option.value === value);
  const shown = selectedIndex >= 0 ? options[selectedIndex]!.label : "—";

  const close = () => setOpen(false);
  useEscapeLayer(open, close);

  const openList = () => {
    if (disabled || options.length === 0) return;
    setHighlight(selectedIndex >= 0 ? selectedIndex : 0);
    setOpen(true);
  };

  const choose = (index: number) => {
    const option = options[index];
    setOpen(false);
    triggerRef.current?.focus();
    if (option && option.value !== value) onChange(option.value);
  };

  useLayoutEffect(() => {
    if (!open || !triggerRef.current) return;
    setPlace(placeDropdown(pageRect(triggerRef.current), options.length, viewportSize()));
  }, [open, options.length]);

  useEffect(() => {
    if (!open) return;
    const inside = (target: EventTarget | null) =>
      target instanceof Node &&
      (triggerRef.current?.contains(target) === true || listRef.current?.contains(target) === true);
    const onDown = (event: MouseEvent) => {
      if (!inside(event.target)) setOpen(false);
    };
    // The list's own scrolling keeps it open; any other scroll would leave it floating away from its trigger.
    const onScroll = (event: Event) => {
      if (!(event.target instanceof Node && listRef.current?.contains(event.target))) setOpen(false);
    };
    const onResize = () => setOpen(false);
    document.addEventListener("mousedown", onDown, true);
    document.addEventListener("scroll", onScroll, true);
    window.addEventListener("resize", onResize);
    return () => {
      document.removeEventListener("mousedown", onDown, true);
      document.removeEventListener("scroll", onScroll, true);
      window.removeEventListener("resize", onResize);
    };
  }, [open]);

  useEffect(() => {
    const list = listRef.current;
    const item = list?.children[highlight] as HTMLElement | undefined;
    if (!open || !list || !item) return;
    if (item.offsetTop < list.scrollTop) list.scrollTop = item.offsetTop;
    else if (item.offsetTop + item.offsetHeight > list.scrollTop + list.clientHeight)
      list.scrollTop = item.offsetTop + item.offsetHeight - list.clientHeight;
  }, [open, highlight, place]);

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (!open) {
      if (OPEN_KEYS.has(event.key)) {
        event.preventDefault();
        openList();
      }
      return;
    }
    const last = options.length - 1;
    switch (event.key) {
      case "Tab":
        setOpen(false);
        return;
      case "ArrowDown":
        setHighlight((at) => Math.min(last, at + 1));
        break;
      case "ArrowUp":
        setHighlight((at) => Math.max(0, at - 1));
        break;
      case "Home":
        setHighlight(0);
        break;
      case "End":
        setHighlight(last);
        break;
      case "Enter":
      case " ":
        choose(highlight);
        break;
      default:
        return;
    }
    event.preventDefault();
  };

  const tall = size === "md" ? "h-9 text-[14px]" : "h-8 text-[12px]";
  return (
    <>
      <button
        ref={triggerRef}
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={ariaLabel}
        disabled={disabled}
        className={`m2-press flex w-full items-center justify-between gap-2 rounded-lg bg-surface-2 px-3 text-left text-text-1 hover:bg-surface-3 disabled:opacity-40 ${tall} ${className}`}
        onClick={() => (open ? setOpen(false) : openList())}
        onKeyDown={onKeyDown}
      >
        <span className="truncate">{shown}</span>
        <ChevronDown
          size={16}
          aria-hidden
          className={`shrink-0 text-text-3 transition-transform ${open ? "rotate-180" : ""}`}
        />
      </button>
      {open &&
        place &&
        createPortal(
          <div
            ref={listRef}
            role="listbox"
            aria-label={ariaLabel}
            className="m2-pop fixed z-dropdown overflow-y-auto rounded-lg bg-surface-1 p-1 ring-1 ring-line"
            style={{ top: place.top, left: place.left, width: place.width, maxHeight: place.height }}
          >
            {options.map((option, index) => {
              const selected = option.value === value;
              return (
                <button
                  key={option.value}
                  type="button"
                  role="option"
                  aria-selected={selected}
                  tabIndex={-1}
                  className={`flex h-8 w-full items-center justify-between gap-2 rounded-md px-2.5 text-left text-[13px] text-text-1 ${
                    index === highlight ? "bg-surface-2" : ""
                  }`}
                  onMouseEnter={() => setHighlight(index)}
                  onClick={() => choose(index)}
                >
                  <span className="truncate">{option.label}</span>
                  {selected && <Check size={13} aria-hidden className="shrink-0 text-accent" />}
                </button>
              );
            })}
          </div>,
          document.body,
        )}
    </>
  );
}
