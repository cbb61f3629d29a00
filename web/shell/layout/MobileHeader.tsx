import { ChevronLeft } from "lucide-react";
import { OpenNavButton } from "./LayoutButtons.tsx";
import { useLayout } from "./layout-context.tsx";
import { RoundButton } from "./RoundButton.tsx";

/** The 56 px header of narrow screens: a way back (or to the navigation) and the view's title. */
export function MobileHeader({
  title,
  onBack,
  overlay = false,
}: {
  title: string;
  onBack?: () => void;
  /** Shown on wide screens too, at the head of a panel laid over the view. */
  overlay?: boolean;
}) {
  const { isMobile } = useLayout();
  if (!isMobile && !overlay) return null;
  return (
    <header className="flex h-14 shrink-0 items-center gap-2 border-b border-line px-2">
      {onBack ? (
        <RoundButton label="Voltar" size={10} onClick={onBack}>
          <ChevronLeft size={22} aria-hidden />
        </RoundButton>
      ) : (
        <OpenNavButton />
      )}
      <h1 className="min-w-0 truncate text-[15px] font-semibold">{title}</h1>
    </header>
  );
}
