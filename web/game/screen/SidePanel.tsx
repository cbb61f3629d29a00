// The frame the game's side panels share: a card at the top right with its title, "Fechar" and a scrolling body.
import { X } from "lucide-react";
import type { ReactNode } from "react";

export function SidePanel({
  title,
  onClose,
  children,
}: {
  title: string;
  onClose(): void;
  children?: ReactNode;
}) {
  return (
    <section
      aria-label={title}
      className="m2-pop m2-solid absolute right-3 top-3 z-20 flex max-h-[calc(100%-24px)] w-[440px] max-w-[calc(100%-24px)] flex-col rounded-xl"
      onPointerDown={(event) => event.stopPropagation()}
    >
      <header className="flex items-center justify-between gap-2 px-4 pb-2 pt-3">
        <h2 className="text-[15px] font-semibold">{title}</h2>
        <button
          type="button"
          aria-label="Fechar"
          title="Fechar"
          className="m2-press rounded-md p-1"
          onClick={onClose}
        >
          <X size={16} aria-hidden />
        </button>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto px-4 pb-4">{children}</div>
    </section>
  );
}
