// The `Session` value every view reads: the state, what is derived from it, and the actions.
import { deriveSession, type SessionDerived } from "./derived.ts";
import type { SessionActions, SessionStore } from "./session-store.ts";
import type { SessionState } from "./state.ts";

export type Session = SessionState & SessionDerived & SessionActions;

export function sessionValue(store: SessionStore, state: SessionState): Session {
  return { ...store.actions, ...state, ...deriveSession(state) };
}
