import { ChevronDown, ChevronRight, Plus } from "lucide-react";
import type { ReactNode } from "react";
import type { Category } from "../../core/records.ts";
import { intoClass, lineClass } from "./drop-look.ts";
import { categoryKey } from "./drop-rules.ts";
import type { OpenMenu } from "./ChannelRows.tsx";
import type { SidebarDrag } from "./useSidebarDrag.ts";
import { IconButton } from "../../shell/ui/IconButton.tsx";

/** A category's head, which folds it, drags it and opens its menu, and its rows while it is open. */
export function CategorySection({
  category,
  shut,
  mayManage,
  dnd,
  openMenu,
  onToggle,
  children,
}: {
  category: Category;
  shut: boolean;
  mayManage: boolean;
  dnd: SidebarDrag;
  openMenu: OpenMenu;
  onToggle(): void;
  children: ReactNode;
}) {
  const { drag, indicator, dragFrom, endDrag, dropTarget } = dnd;
  const key = categoryKey(category.id);
  const categoryMenu = openMenu((pos) => ({ at: pos, of: "category", category }));
  return (
    <div
      className={`mt-3 rounded-[var(--radius-md)] ${intoClass(indicator, key)} ${
        drag?.type === "category" && drag.id === category.id ? "opacity-40" : ""
      }`}
    >
      <div
        className={`group relative flex items-center gap-1 px-1 py-1 ${lineClass(indicator, key)}`}
        draggable={mayManage}
        onDragStart={mayManage ? dragFrom({ type: "category", id: category.id }, category.id) : undefined}
        onDragEnd={endDrag}
        onContextMenu={categoryMenu}
        {...dropTarget({ type: "category", id: category.id })}
      >
        <button
          type="button"
          aria-expanded={!shut}
          className="flex min-w-0 flex-1 items-center gap-1 text-[11px] font-semibold tracking-wide text-text-3 uppercase hover:text-text-1"
          onClick={onToggle}
        >
          {shut ? <ChevronRight size={12} aria-hidden /> : <ChevronDown size={12} aria-hidden />}
          <span className="truncate">{category.name}</span>
        </button>
        <IconButton
          icon={Plus}
          iconSize={14}
          title="Adicionar canal"
          label={`Adicionar canal em ${category.name}`}
          className="text-text-3 opacity-0 group-hover:opacity-100 hover:text-text-1 focus-visible:opacity-100"
          onClick={categoryMenu}
        />
      </div>
      {!shut && children}
    </div>
  );
}
