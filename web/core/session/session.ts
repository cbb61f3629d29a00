// The `Session` value every view reads: the state, what is derived from it, and the actions.
import { deriveSession, type SessionDerived } from "./derived.ts";
import type { SessionActions, SessionStore } from "./session-store.ts";
import type { SessionState } from "./state.ts";

/** Who is speaking is left out: it changes several times a second in a call, and is read from the calls slice. */
export type Session = Omit<SessionState, "speakingIds"> & SessionDerived & SessionActions;

export function sessionValue(store: SessionStore, state: SessionState): Session {
  const value: Session & { speakingIds?: unknown } = { ...store.actions, ...state, ...deriveSession(state) };
  delete value.speakingIds;
  return value;
}
