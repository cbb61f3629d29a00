import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";

export const NARROW_QUERY = "(max-width: 767px)";

export interface Layout {
  isMobile: boolean;
  navOpen: boolean;
  openNav(): void;
  closeNav(): void;
  membersOpen: boolean;
  toggleMembers(): void;
  closeMembers(): void;
}

const LayoutContext = createContext<Layout | null>(null);

function narrowQuery(): MediaQueryList | null {
  try {
    return typeof window.matchMedia === "function" ? window.matchMedia(NARROW_QUERY) : null;
  } catch {
    return null;
  }
}

/** Whether the window is narrow (767 px or less); false where media queries are unavailable. */
export function useIsMobile(): boolean {
  const [isMobile, setIsMobile] = useState(() => narrowQuery()?.matches ?? false);
  useEffect(() => {
    const query = narrowQuery();
    if (!query) return;
    const follow = () => setIsMobile(query.matches);
    follow();
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, []);
  return isMobile;
}

/** Which panels a narrow window shows: the navigation column at first, the members panel on request. */
export function LayoutProvider({ children }: { children: ReactNode }) {
  const isMobile = useIsMobile();
  const [navOpen, setNavOpen] = useState(true);
  const [membersOpen, setMembersOpen] = useState(false);

  const openNav = useCallback(() => {
    setNavOpen(true);
    setMembersOpen(false);
  }, []);
  const closeNav = useCallback(() => setNavOpen(false), []);
  const toggleMembers = useCallback(() => setMembersOpen((open) => !open), []);
  const closeMembers = useCallback(() => setMembersOpen(false), []);

  const value = useMemo(
    () => ({ isMobile, navOpen, openNav, closeNav, membersOpen, toggleMembers, closeMembers }),
    [isMobile, navOpen, openNav, closeNav, membersOpen, toggleMembers, closeMembers],
  );
  return <LayoutContext.Provider value={value}>{children}</LayoutContext.Provider>;
}

export function useLayout(): Layout {
  const layout = useContext(LayoutContext);
  if (!layout) throw new Error("useLayout fora do LayoutProvider");
  return layout;
}
