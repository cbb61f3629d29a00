// A modal sheet over a dark scrim: Escape and a press on the scrim close it, a press inside the sheet does not.
import { useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useEscapeLayer } from "./escape-layers.ts";
import { useFocusTrap } from "./focus-trap.ts";

interface Props {
  label: string;
  onClose(): void;
  /** Tailwind max-width class of the sheet. */
  width: string;
  className?: string;
  children: ReactNode;
}

export function ModalSheet({ label, onClose, width, className = "", children }: Props) {
  useEscapeLayer(true, onClose);
  const sheet = useRef<HTMLDivElement>(null);
  useFocusTrap(sheet);
  // Drawn at the end of the page: the navigation column's glass and slide would otherwise hold the scrim inside it.
  return createPortal(
    <div
      className="m2-scrim fixed inset-0 z-sheet flex items-center justify-center bg-black/60 p-4"
      onMouseDown={onClose}
    >
      <div
        ref={sheet}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        className={`m2-sheet m2-dialog w-full ${width} rounded-[var(--radius-xl)] p-5 outline-none ${className}`}
        onMouseDown={(event) => event.stopPropagation()}
      >
        {children}
      </div>
    </div>,
    document.body,
  );
}

export const fieldClass =
  "w-full rounded-[var(--radius-md)] border border-line bg-surface-2 px-3 py-2 text-[14px] text-text-1 outline-none placeholder:text-text-3 focus:border-accent";
export const primaryButton =
  "m2-press m2-primary h-9 rounded-full bg-accent px-4 text-[13px] font-semibold text-white disabled:cursor-not-allowed disabled:opacity-50";
export const quietButton =
  "m2-press h-9 rounded-full bg-surface-2 px-4 text-[13px] font-semibold text-text-1 hover:bg-surface-3";
