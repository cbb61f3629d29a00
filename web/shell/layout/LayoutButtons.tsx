import { ArrowLeft, Users } from "lucide-react";
import { useEffect, useRef } from "react";
import { useLayout } from "./layout-context.tsx";
import { RoundButton } from "./RoundButton.tsx";

/** Narrow screens only: brings the navigation column back over the view. */
export function OpenNavButton() {
  const { isMobile, openNav } = useLayout();
  if (!isMobile) return null;
  return (
    <RoundButton label="Abrir navegação" size={10} onClick={openNav}>
      <ArrowLeft size={20} aria-hidden />
    </RoundButton>
  );
}

/** Where the members panel does not stand beside the chat: shows or hides it. */
export function MembersToggleButton() {
  const { membersBeside, membersOpen, toggleMembers } = useLayout();
  const button = useRef<HTMLButtonElement>(null);
  const wasOpen = useRef(membersOpen);
  useEffect(() => {
    // The panel closed (Escape, its back button) took the focus with it: it comes back to where it was opened.
    const closed = wasOpen.current && !membersOpen;
    wasOpen.current = membersOpen;
    const now = document.activeElement;
    if (closed && (now === null || now === document.body)) button.current?.focus();
  }, [membersOpen]);
  if (membersBeside) return null;
  return (
    <RoundButton ref={button} label="Membros" size={9} onClick={toggleMembers}>
      <Users size={18} aria-hidden />
    </RoundButton>
  );
}
