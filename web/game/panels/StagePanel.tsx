// The frame of the panels that fill the stage: the side panels' frame over the whole stage, closed by Escape too.
import { Search } from "lucide-react";
import { useEffect, type ReactNode } from "react";
import { PanelFrame } from "../ui/SidePanel.tsx";

export function StagePanel({
  title,
  onClose,
  header,
  children,
}: {
  title: string;
  onClose(): void;
  header?: ReactNode;
  children: ReactNode;
}) {
  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    document.addEventListener("keydown", key);
    return () => document.removeEventListener("keydown", key);
  }, [onClose]);
  return (
    <PanelFrame title={title} onClose={onClose} place="inset-3" header={header}>
      {children}
    </PanelFrame>
  );
}

/** The search box of a stage panel's header. */
export function StageSearch({
  label,
  value,
  onChange,
}: {
  label: string;
  value: string;
  onChange(value: string): void;
}) {
  return (
    <label className="flex min-w-0 flex-1 items-center gap-1.5 rounded-md bg-black/15 px-2 py-1">
      <Search size={14} aria-hidden />
      <input
        autoFocus
        aria-label={label}
        placeholder={label}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        className="min-w-0 flex-1 bg-transparent text-sm outline-none"
      />
    </label>
  );
}

/** A tab of a stage panel's side list, filled while it is the one shown. */
export function StageTab({ on, onClick, children }: { on: boolean; onClick(): void; children: ReactNode }) {
  return (
    <button
      type="button"
      aria-pressed={on}
      className={`m2-press flex items-center gap-1.5 rounded-md px-2 py-1 text-left text-sm ${on ? "bg-[#2f9e63] text-white" : ""}`}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
