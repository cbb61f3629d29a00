import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { logFailure } from "../../core/failures.ts";
import type { SessionDeps } from "../../core/session/ports.ts";
import { sessionValue, type Session } from "../../core/session/session.ts";
import { SessionStore, type SessionActions } from "../../core/session/session-store.ts";
import type { SessionState, SliceName, SliceStates } from "../../core/session/state.ts";
import { platform } from "../platform/platform.ts";
import { createSessionDeps } from "./session-deps.ts";

const StoreContext = createContext<SessionStore | null>(null);
const SessionContext = createContext<Session | null>(null);

interface Props {
  children: ReactNode;
  /** Tests hand in their own surroundings. */
  deps?: () => SessionDeps;
}

/** Holds the one session of the main window; mounted once, it restores the sign-in and listens to the gateway. */
export function SessionProvider({ children, deps = createSessionDeps }: Props) {
  const [store] = useState(() => new SessionStore(deps()));

  useEffect(() => {
    void store.start();
    window.addEventListener("focus", store.windowFocused);
    let stopClicks: (() => void) | null = null;
    let unmounted = false;
    void platform
      .onNotificationClick(({ channelId, kind }) => store.openNotification(channelId, kind))
      .then((stop) => (unmounted ? stop() : (stopClicks = stop)))
      .catch(logFailure("notification clicks"));
    return () => {
      unmounted = true;
      stopClicks?.();
      window.removeEventListener("focus", store.windowFocused);
    };
  }, [store]);

  return (
    <StoreContext.Provider value={store}>
      <WholeSession store={store}>{children}</WholeSession>
    </StoreContext.Provider>
  );
}

/**
 * The whole `Session` for `useSession`; its readers render again on every change but one of who is speaking, the
 * rest of the tree does not. Who speaks changes several times a second in a call, and only the few views that show
 * it need to hear that: they read it from the calls slice.
 */
function WholeSession({ store, children }: { store: SessionStore; children: ReactNode }) {
  const held = useRef<SessionState | null>(null);
  const snapshot = () => {
    const state = store.getState();
    const last = held.current;
    if (last !== null && onlySpeakingChanged(last, state)) return last;
    held.current = state;
    return state;
  };
  const state = useSyncExternalStore(store.subscribe, snapshot);
  const value = useMemo(() => sessionValue(store, state), [store, state]);
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

function onlySpeakingChanged(before: SessionState, after: SessionState): boolean {
  if (before === after) return false;
  for (const key of Object.keys(after) as (keyof SessionState)[])
    if (key !== "speakingIds" && !Object.is(before[key], after[key])) return false;
  return true;
}

const OUTSIDE = "useSession precisa estar dentro de um SessionProvider";

/** Everything at once: state, derived values and actions. A view reading it renders again on every change. */
export function useSession(): Session {
  const session = useContext(SessionContext);
  if (!session) throw new Error(OUTSIDE);
  return session;
}

function useStore(): SessionStore {
  const store = useContext(StoreContext);
  if (!store) throw new Error(OUTSIDE);
  return store;
}

/** The session's actions: one object for the session's whole life, so a view reading only them never renders again. */
export function useSessionActions(): SessionActions {
  return useStore().actions;
}

/** Reads the session as it is now, for code that runs after a render (a poll, a later step of a flow). */
export function useSessionReader(): () => SessionState {
  return useStore().getState;
}

/**
 * A value picked from one slice; the view renders again only when a change of that slice changes the value
 * (compared with Object.is). Pick values the record holds, or plain ones: a new object on each call renders always.
 */
export function useSessionSlice<K extends SliceName, T>(name: K, pick: (state: SliceStates[K]) => T): T {
  const slice = useStore().slice(name);
  return usePicked(slice.subscribe, slice.getState, pick);
}

/** A value picked from the whole session state, for values that read several slices; the same rules hold. */
export function useSessionSelector<T>(pick: (state: SessionState) => T): T {
  const store = useStore();
  return usePicked(store.subscribe, store.getState, pick);
}

function usePicked<S, T>(
  subscribe: (listener: () => void) => () => void,
  read: () => S,
  pick: (state: S) => T,
): T {
  // One answer per record and picker, so React sees the same snapshot until something changes.
  const last = useRef<{ state: S; pick: (state: S) => T; value: T } | null>(null);
  const snapshot = () => {
    const state = read();
    const held = last.current;
    if (held && held.state === state && held.pick === pick) return held.value;
    const value = pick(state);
    last.current = { state, pick, value: held && Object.is(held.value, value) ? held.value : value };
    return last.current.value;
  };
  return useSyncExternalStore(subscribe, snapshot);
}
