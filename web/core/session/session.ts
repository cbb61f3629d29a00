// The `Session` value every view reads: the state, what is derived from it, and the actions.
import { deriveSession, type SessionDerived } from "./derived.ts";
import type { SessionStore } from "./session-store.ts";
import type { SessionState } from "./state.ts";

type Actions = Omit<Pick<SessionStore, keyof SessionStore>, "getState" | "subscribe" | "displayNameOf">;

export type Session = SessionState & SessionDerived & Actions;

export function sessionValue(store: SessionStore, state: SessionState): Session {
  // The store's own fields are its actions (arrow functions); everything else it holds is #private, so the spread
  // hands views nothing but those.
  const actions = store as Actions;
  return { ...actions, ...state, ...deriveSession(state) };
}
