import type { ReactNode } from "react";

// Shared by every settings pane and by the server settings.
export const inputClass =
  "h-9 w-full select-text rounded-lg bg-surface-2 px-3 text-[14px] text-text-1 outline-none placeholder:text-text-3 focus:bg-surface-3";
export const secondaryButtonClass =
  "m2-press inline-flex h-9 items-center justify-center gap-2 rounded-lg bg-surface-3 px-4 text-[13px] font-medium text-text-1 hover:bg-line disabled:pointer-events-none disabled:opacity-40";
export const primaryButtonClass =
  "m2-press inline-flex h-9 items-center justify-center gap-2 rounded-lg bg-accent px-4 text-[13px] font-semibold text-bg hover:opacity-90 disabled:pointer-events-none disabled:opacity-40";
export const dangerButtonClass =
  "m2-press inline-flex h-9 items-center justify-center gap-2 rounded-lg bg-surface-2 px-4 text-[13px] font-medium text-danger hover:bg-danger hover:text-white";

/** The grey lead paragraph of a pane; the title given as children is the frame's header, so it is not shown. */
export function SectionHint({ hint }: { hint?: string | null; children?: ReactNode }) {
  if (!hint) return null;
  return <p className="mb-6 text-[13px] leading-relaxed text-text-2">{hint}</p>;
}

/** A sub-heading that the frame lists as a jump entry. */
export function AnchorLabel({ children }: { children: ReactNode }) {
  return (
    <h3 data-shell-anchor="" className="mb-2 text-[11px] font-semibold uppercase tracking-wider text-text-3">
      {children}
    </h3>
  );
}

export interface ToggleRowProps {
  title: ReactNode;
  hint?: ReactNode;
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
}

export function ToggleRow({ title, hint, checked, onChange, disabled = false }: ToggleRowProps) {
  return (
    <label
      className={`mt-1.5 flex items-center justify-between gap-4 rounded-lg bg-surface-2 px-4 py-3 ${
        disabled ? "pointer-events-none opacity-60" : "cursor-pointer"
      }`}
    >
      <span className="min-w-0">
        <span className="block text-[14px] text-text-1">{title}</span>
        {hint && <span className="mt-0.5 block text-[12px] text-text-3">{hint}</span>}
      </span>
      <input
        type="checkbox"
        className="size-4 shrink-0 accent-[var(--color-accent)]"
        checked={checked}
        disabled={disabled}
        onChange={(event) => onChange(event.target.checked)}
      />
    </label>
  );
}
