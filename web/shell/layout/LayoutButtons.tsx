import { ArrowLeft, Users } from "lucide-react";
import { useLayout } from "./layout-context.tsx";

/** Narrow screens only: brings the navigation column back over the view. */
export function OpenNavButton() {
  const { isMobile, openNav } = useLayout();
  if (!isMobile) return null;
  return (
    <button
      type="button"
      aria-label="Abrir navegação"
      title="Abrir navegação"
      className="m2-press flex size-10 shrink-0 items-center justify-center rounded-full text-text-2 hover:bg-surface-2"
      onClick={openNav}
    >
      <ArrowLeft size={20} aria-hidden />
    </button>
  );
}

/** Narrow screens only: shows or hides the members panel. */
export function MembersToggleButton() {
  const { isMobile, toggleMembers } = useLayout();
  if (!isMobile) return null;
  return (
    <button
      type="button"
      aria-label="Membros"
      title="Membros"
      className="m2-press flex size-9 shrink-0 items-center justify-center rounded-full text-text-2 hover:bg-surface-2"
      onClick={toggleMembers}
    >
      <Users size={18} aria-hidden />
    </button>
  );
}
