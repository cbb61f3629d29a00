// The frame of the panels that fill the stage: a title, "Fechar" and Escape to close, and a body.
import { X } from "lucide-react";
import { useEffect, type ReactNode } from "react";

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
    <section
      aria-label={title}
      className="m2-pop m2-solid absolute inset-3 z-20 flex flex-col rounded-xl"
      onPointerDown={(event) => event.stopPropagation()}
    >
      <header className="flex items-center gap-3 px-4 pb-2 pt-3">
        <h2 className="text-[15px] font-semibold">{title}</h2>
        <div className="flex min-w-0 flex-1 items-center gap-2">{header}</div>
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
