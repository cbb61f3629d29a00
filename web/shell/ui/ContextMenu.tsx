// The floating menu every right-click of the front end opens, and its rows.
import { Children, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { ignoreFailure } from "../../core/failures.ts";
import { useEscapeLayer } from "./escape-layers.ts";
import { pagePoint, viewportSize } from "./page-geometry.ts";
import { menuPlacement } from "./menu-position.ts";

/** Where a menu opens: a point as the window reports it, such as a pointer event's clientX and clientY. */
export interface MenuPosition {
  x: number;
  y: number;
}

interface ContextMenuProps {
  position: MenuPosition;
  onClose(): void;
  /** The menu's accessible name. */
  label?: string;
  children?: ReactNode;
}

/** Whether a menu would show anything: a right-click with no entries opens nothing. */
export const hasEntries = (children: ReactNode) => Children.toArray(children).length > 0;

export function ContextMenu({ position, onClose, label, children }: ContextMenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ width: 200, height: 80 });
  const close = useRef(onClose);
  useEffect(() => {
    close.current = onClose;
  });

  // Measured when shown and again whenever its content changes its size.
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => {
      const next = { width: el.offsetWidth, height: el.offsetHeight };
      setSize((held) => (held.width === next.width && held.height === next.height ? held : next));
    };
    measure();
    if (typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  useEscapeLayer(true, () => close.current());
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (!ref.current?.contains(event.target as Node)) close.current();
    };
    window.addEventListener("mousedown", onPress, true);
    return () => window.removeEventListener("mousedown", onPress, true);
  }, []);

  if (!hasEntries(children)) return null;
  const { left, top } = menuPlacement(pagePoint(position), size, viewportSize());
  return createPortal(
    <div
      ref={ref}
      role="menu"
      aria-label={label}
      className="m2-pop fixed z-menu min-w-[180px] rounded-[var(--radius-lg)] p-1 text-[13px]"
      style={{ left, top }}
      onContextMenu={(event) => event.preventDefault()}
    >
      {children}
    </div>,
    document.body,
  );
}

export function MenuLabel({ children }: { children: ReactNode }) {
  return (
    <div className="truncate px-2.5 pt-1.5 pb-1 text-[11px] font-semibold tracking-wide text-text-3 uppercase">
      {children}
    </div>
  );
}

export function MenuSeparator() {
  return <div role="separator" className="mx-1.5 my-1 h-px bg-line" />;
}

interface MenuItemProps {
  onSelect(): void;
  children: ReactNode;
  danger?: boolean;
}

export function MenuItem({ onSelect, children, danger = false }: MenuItemProps) {
  return (
    <button
      type="button"
      role="menuitem"
      className={`flex w-full items-center gap-2 rounded-[var(--radius-md)] px-2.5 py-1.5 text-left outline-none focus-visible:bg-surface-3 ${
        danger ? "text-danger-soft m2-danger-hover" : "text-text-1 hover:bg-surface-3"
      }`}
      onClick={onSelect}
    >
      {children}
    </button>
  );
}

interface CopyMenuItemProps {
  label: string;
  value: string;
  onDone(): void;
  hideValue?: boolean;
}

export function CopyMenuItem({ label, value, onDone, hideValue = false }: CopyMenuItemProps) {
  const [copied, setCopied] = useState(false);
  const done = useRef(onDone);
  useEffect(() => {
    done.current = onDone;
  });
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => done.current(), 700);
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <MenuItem
      onSelect={() => {
        void navigator.clipboard?.writeText(value).catch(ignoreFailure("a refused clipboard copies nothing"));
        setCopied(true);
      }}
    >
      <span className="flex-1 truncate">{copied ? "Copiado ✓" : label}</span>
      {!copied && !hideValue && (
        <span className="max-w-[140px] truncate font-mono text-[11px] text-text-3">{value}</span>
      )}
    </MenuItem>
  );
}
