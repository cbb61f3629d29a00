import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { onPageSizeChange } from "./page-size-change.ts";
import { viewportSize } from "../ui/page-geometry.ts";

export const NARROW_QUERY = "(max-width: 767px)";

/**
 * The page's own width (in its units, after the UI scale) below which the members panel no longer stands beside
 * the chat: with the navigation column (344 px) and the panel (200 px) beside it, the chat column would drop under
 * about 380 px and its messages wrap every few words. There the panel opens over the chat on request, as on narrow
 * screens. The smallest window at 100 % (960 px) still has it beside the chat.
 */
export const MEMBERS_BESIDE_MIN_WIDTH = 940;

export interface Layout {
  isMobile: boolean;
  /** The members panel stands beside the chat; otherwise it is an overlay that `toggleMembers` opens. */
  membersBeside: boolean;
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

/** Whether the page, in its own units, is wide enough for the members panel beside the chat. */
function useRoomForMembers(): boolean {
  const roomy = () => viewportSize().width >= MEMBERS_BESIDE_MIN_WIDTH;
  const [room, setRoom] = useState(roomy);
  useEffect(() => {
    const follow = () => setRoom(roomy());
    follow();
    return onPageSizeChange(follow);
  }, []);
  return room;
}

/** Which panels a narrow window shows: the navigation column at first, the members panel on request. */
export function LayoutProvider({ children }: { children: ReactNode }) {
  const isMobile = useIsMobile();
  const membersBeside = useRoomForMembers() && !isMobile;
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
    () => ({ isMobile, membersBeside, navOpen, openNav, closeNav, membersOpen, toggleMembers, closeMembers }),
    [isMobile, membersBeside, navOpen, openNav, closeNav, membersOpen, toggleMembers, closeMembers],
  );
  return <LayoutContext.Provider value={value}>{children}</LayoutContext.Provider>;
}

export function useLayout(): Layout {
  const layout = useContext(LayoutContext);
  if (!layout) throw new Error("useLayout fora do LayoutProvider");
  return layout;
}
