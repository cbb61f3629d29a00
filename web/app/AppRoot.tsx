import { useEffect, useLayoutEffect, useRef, useState } from "react";
import type { User } from "../core/records.ts";
import { AuthScreen } from "../shell/auth/AuthScreen.tsx";
import { ImageViewer } from "../chat/content/ImageViewer.tsx";
import { applyAutostartAtBoot } from "../shell/autostart/autostart.ts";
import { setUnreadBadge } from "../shell/badge/unread-badge.ts";
import { DialogHost } from "../shell/dialogs/DialogHost.tsx";
import { PAGE_EVENTS } from "../shell/prefs/keys.ts";
import { dmUnreadTotalIn, mentionTotalIn } from "../core/session/derived.ts";
import { useSessionSelector, useSessionSlice } from "../shell/session/SessionProvider.tsx";
import { SeasonDecor } from "../shell/styles/SeasonDecor.tsx";
import { TitleBar } from "../shell/titlebar/TitleBar.tsx";
import { loadSignedInWhenIdle, useSignedIn } from "./signed-in-loader.ts";
import { SplashScreen } from "./SplashScreen.tsx";
import { openGameAtStart } from "./start-params.ts";
import { StyleChooserDialog } from "./StyleChooserDialog.tsx";

/** Ctrl+K, or Command+K on a Mac, whatever the case of the letter. */
export const isSwitcherKey = (event: KeyboardEvent) =>
  (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "k";

// The desktop engine has no dynamic viewport units: follow the window's inner height instead.
function useInnerHeight(): number {
  const [height, setHeight] = useState(() => window.innerHeight);
  useEffect(() => {
    const follow = () => setHeight(window.innerHeight);
    window.addEventListener("resize", follow);
    return () => window.removeEventListener("resize", follow);
  }, []);
  return height;
}

interface Props {
  gameAtStart?: boolean;
  /** What the signed-in views need ready besides their own code. */
  beforeSignedIn?: () => Promise<unknown>;
}

/**
 * The main window's content: splash, sign-in or the main layout, under the title bar and the page's overlays. The
 * signed-in views come in a chunk of their own; a signed-in user sees the splash until it is there.
 */
export function AppRoot({ gameAtStart = openGameAtStart, beforeSignedIn }: Props) {
  const user = useSessionSlice("account", (s) => s.user);
  const signedIn = useSignedIn(user !== null, beforeSignedIn);
  const authRestoring = useSessionSlice("account", (s) => s.authRestoring);
  const unread = useSessionSelector((s) => dmUnreadTotalIn(s) + mentionTotalIn(s));
  // The switcher belongs to the signed-in user who opened it: a Ctrl+K on the sign-in screen, or before signing
  // out and in again, opens nothing later.
  const [switcherFor, setSwitcherFor] = useState<User | null>(null);
  const userRef = useRef(user);
  useLayoutEffect(() => {
    userRef.current = user;
  });
  const innerHeight = useInnerHeight();

  useEffect(() => {
    const open = () => setSwitcherFor(userRef.current);
    const onKey = (event: KeyboardEvent) => {
      if (!isSwitcherKey(event)) return;
      event.preventDefault();
      open();
    };
    window.addEventListener(PAGE_EVENTS.quickSwitcher, open);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener(PAGE_EVENTS.quickSwitcher, open);
      window.removeEventListener("keydown", onKey);
    };
  }, []);

  useEffect(() => {
    void setUnreadBadge(user ? unread : 0);
  }, [user, unread]);

  useEffect(() => {
    void applyAutostartAtBoot();
  }, []);

  useEffect(() => loadSignedInWhenIdle(beforeSignedIn), [beforeSignedIn]);

  return (
    <div
      data-root="main"
      className="mv-shell flex select-none flex-col overflow-hidden bg-bg text-text-1"
      style={{
        height: `calc(${innerHeight}px / var(--ui-scale, 1))`,
        paddingTop: "env(safe-area-inset-top)",
        paddingBottom: "env(safe-area-inset-bottom)",
      }}
    >
      <TitleBar />
      <SeasonDecor />
      <DialogHost />
      {user && signedIn && <signedIn.CallWidgetController key={user.id} />}
      <ImageViewer />
      {!gameAtStart && <StyleChooserDialog />}
      {user && signedIn && <signedIn.SettingsHost />}
      {user && signedIn && <signedIn.ServerSettings />}
      {user && signedIn && <signedIn.FullProfileHost />}
      {signedIn && (
        <signedIn.QuickSwitcher
          open={user !== null && switcherFor === user}
          onClose={() => setSwitcherFor(null)}
        />
      )}
      {authRestoring || (user && !signedIn) ? (
        <SplashScreen />
      ) : user && signedIn ? (
        <signedIn.MainLayout gameAtStart={gameAtStart} />
      ) : (
        <AuthScreen />
      )}
    </div>
  );
}
