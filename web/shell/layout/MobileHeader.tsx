import { ChevronLeft } from "lucide-react";
import { OpenNavButton } from "./LayoutButtons.tsx";
import { useLayout } from "./layout-context.tsx";

/** The 56 px header of narrow screens: a way back (or to the navigation) and the view's title. */
export function MobileHeader({ title, onBack }: { title: string; onBack?: () => void }) {
  const { isMobile } = useLayout();
  if (!isMobile) return null;
  return (
    <header className="flex h-14 shrink-0 items-center gap-2 border-b border-line px-2">
      {onBack ? (
        <button
          type="button"
          aria-label="Voltar"
          title="Voltar"
          className="m2-press flex size-10 shrink-0 items-center justify-center rounded-full text-text-2 hover:bg-surface-2"
          onClick={onBack}
        >
          <ChevronLeft size={22} aria-hidden />
        </button>
      ) : (
        <OpenNavButton />
      )}
      <h1 className="min-w-0 truncate text-[15px] font-semibold">{title}</h1>
    </header>
  );
}
