import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import type { SessionDeps } from "../../core/session/ports.ts";
import { sessionValue, type Session } from "../../core/session/session.ts";
import { SessionStore } from "../../core/session/session-store.ts";
import { platform } from "../platform/platform.ts";
import { createSessionDeps } from "./session-deps.ts";

const SessionContext = createContext<Session | null>(null);

interface Props {
  children: ReactNode;
  /** Tests hand in their own surroundings. */
  deps?: () => SessionDeps;
}

/** Holds the one session of the main window; mounted once, it restores the sign-in and listens to the gateway. */
export function SessionProvider({ children, deps = createSessionDeps }: Props) {
  const [store] = useState(() => new SessionStore(deps()));
  const state = useSyncExternalStore(store.subscribe, store.getState);

  useEffect(() => {
    void store.start();
    window.addEventListener("focus", store.windowFocused);
    let stopClicks: (() => void) | null = null;
    let unmounted = false;
    void platform
      .onNotificationClick(({ channelId, kind }) => store.openNotification(channelId, kind))
      .then((stop) => (unmounted ? stop() : (stopClicks = stop)))
      .catch(() => {});
    return () => {
      unmounted = true;
      stopClicks?.();
      window.removeEventListener("focus", store.windowFocused);
    };
  }, [store]);

  const value = useMemo(() => sessionValue(store, state), [store, state]);
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

export function useSession(): Session {
  const session = useContext(SessionContext);
  if (!session) throw new Error("useSession precisa estar dentro de um SessionProvider");
  return session;
}
