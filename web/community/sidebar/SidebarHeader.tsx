import { ChevronDown, Search } from "lucide-react";
import type { MouseEvent } from "react";
import { useLayout } from "../../shell/layout/layout-context.tsx";
import { PAGE_EVENTS, dispatchPageEvent } from "../../shell/prefs/keys.ts";

/** The server's name, which opens its menu, and the search over everything under it. */
export function SidebarHeader({ name, onMenu }: { name: string; onMenu(event: MouseEvent): void }) {
  const { closeNav } = useLayout();
  return (
    <>
      <button
        type="button"
        title="Opções do servidor"
        className="m2-side-head flex h-12 shrink-0 items-center gap-2 px-4 text-left font-semibold hover:bg-surface-2 max-md:h-14"
        onClick={onMenu}
        onContextMenu={onMenu}
      >
        <span className="min-w-0 flex-1 truncate">{name}</span>
        <ChevronDown size={16} aria-hidden />
      </button>
      <button
        type="button"
        className="mx-2 mb-2 flex items-center gap-2 rounded-[var(--radius-md)] bg-surface-2 px-3 py-1.5 text-[13px] text-text-3 hover:text-text-1"
        onClick={() => {
          dispatchPageEvent(PAGE_EVENTS.quickSwitcher);
          closeNav();
        }}
      >
        <Search size={14} aria-hidden />
        Buscar em tudo
      </button>
    </>
  );
}
