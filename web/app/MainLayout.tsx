import { lazy, Suspense, useEffect } from "react";
import { MainView } from "./main-pane/MainView.tsx";
import { MemberList } from "../community/members/MemberList.tsx";
import { AddServerDialogHost } from "../community/rail/AddServerDialog.tsx";
import { ServerRail } from "../community/rail/ServerRail.tsx";
import { ChannelSidebar } from "../community/sidebar/ChannelSidebar.tsx";
import { DmSidebar } from "../community/home/DmSidebar.tsx";
import { UserPopout } from "../community/popout/UserPopout.tsx";
import { useLayout } from "../shell/layout/layout-context.tsx";
import { MobileHeader } from "../shell/layout/MobileHeader.tsx";
import { useEscapeLayer } from "../shell/ui/escape-layers.ts";
import { useSessionActions, useSessionSlice } from "../shell/session/SessionProvider.tsx";
import { SeasonArrivalPopup } from "../shell/styles/SeasonArrivalPopup.tsx";
import { openSettings } from "../settings/settings-door.ts";
import { UserPanel } from "../voice/panel/UserPanel.tsx";
import { gameVisitAtStart, openGameAtStart } from "./start-params.ts";

const GameSidebar = lazy(() => import("../game/GameSidebar.tsx").then((m) => ({ default: m.GameSidebar })));

/**
 * The signed-in main window: navigation column, main pane and, in a server, the members panel. On narrow screens
 * the navigation and the members panel are overlays that the layout context opens and closes.
 */
export function MainLayout({
  gameAtStart = openGameAtStart,
  visitAtStart = gameVisitAtStart,
}: {
  gameAtStart?: boolean;
  visitAtStart?: string | null;
}) {
  const homeOpen = useSessionSlice("navigation", (s) => s.homeOpen);
  const homeTab = useSessionSlice("navigation", (s) => s.homeTab);
  const gameAllowed = useSessionSlice("account", (s) => s.access?.game === true);
  const { openGame } = useSessionActions();
  const { isMobile, membersBeside, navOpen, membersOpen, closeMembers } = useLayout();
  const gameTab = homeOpen && homeTab === "game" && gameAllowed;
  const membersShown = !homeOpen && !gameTab;
  useEscapeLayer(membersShown && !membersBeside && membersOpen, closeMembers);

  useEffect(() => {
    if (gameAtStart && gameAllowed && !gameTab) openGame();
  }, [gameAtStart, gameAllowed, gameTab, openGame]);

  useEffect(() => {
    if (visitAtStart) void import("../game/store/game-store.ts").then((m) => m.game.visit(visitAtStart));
    // Once, at mount: the address is read only at start.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const navShift = isMobile && !navOpen ? "-translate-x-full" : "translate-x-0";
  const wideGameHidden = gameTab ? "md:hidden" : "";

  return (
    <div className="m2-body relative flex min-h-0 flex-1">
      {!gameAtStart && (
        <nav
          aria-label="Navegação"
          aria-hidden={isMobile && !navOpen ? true : undefined}
          className={`m2-nav flex shrink-0 flex-col max-md:absolute max-md:inset-0 max-md:z-30 max-md:bg-bg max-md:transition-transform max-md:duration-200 ${navShift}`}
        >
          <div className="m2-nav-cols flex min-h-0 flex-1">
            <ServerRail />
            <div
              className={`m2-panel m2-side flex w-[272px] flex-col max-md:mt-2 max-md:flex-1 max-md:rounded-tl-[var(--panel-radius)] ${wideGameHidden}`}
            >
              {gameTab && (
                <Suspense fallback={<div className="flex-1" />}>
                  <GameSidebar />
                </Suspense>
              )}
              {!homeOpen && <ChannelSidebar />}
              {homeOpen && !gameTab && <DmSidebar />}
            </div>
          </div>
          <div className={wideGameHidden}>
            <UserPanel dock openSettings={openSettings} />
          </div>
        </nav>
      )}
      <MainView />
      {membersShown && (membersBeside || membersOpen) && (
        <aside
          aria-label="Membros"
          className={`m2-panel m2-members flex shrink-0 flex-col max-md:absolute max-md:inset-0 max-md:z-30 max-md:w-full max-md:bg-bg ${
            membersBeside || isMobile
              ? "w-[200px]"
              : "m2-members-over absolute top-0 right-1 bottom-1 z-30 w-[240px]"
          }`}
        >
          <MobileHeader title="Membros" onBack={closeMembers} overlay={!membersBeside} />
          <MemberList />
        </aside>
      )}
      {!gameAtStart && <SeasonArrivalPopup />}
      <UserPopout />
      <AddServerDialogHost />
    </div>
  );
}
