// What every slice of the session stands on: a record of its own with its own listeners, and the read-only view of
// the whole session that the root hands in. A slice reads other domains through the view and never writes them.
import type { SessionDeps } from "./ports.ts";
import type { SessionState } from "./state.ts";

/** The whole session as it is now, read only. */
export type SessionView = () => Readonly<SessionState>;

/** A patch of a slice's record, or a function from the record to one. */
export type Change<S> = Partial<S> | ((state: S) => Partial<S>);

export interface SliceContext {
  deps: SessionDeps;
  view: SessionView;
}

export class Slice<S extends object> {
  #state: S;
  readonly #listeners = new Set<() => void>();
  protected readonly deps: SessionDeps;
  protected readonly view: SessionView;

  constructor(context: SliceContext, initial: S) {
    this.deps = context.deps;
    this.view = context.view;
    this.#state = initial;
  }

  getState = (): S => this.#state;

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => void this.#listeners.delete(listener);
  };

  /** The record is replaced, and its listeners told, only when a field really changes. */
  protected set(change: Change<S>): void {
    const before = this.#state;
    const patch = typeof change === "function" ? change(before) : change;
    const keys = Object.keys(patch) as (keyof S)[];
    if (keys.every((key) => Object.is(patch[key], before[key]))) return;
    this.#state = { ...before, ...patch };
    for (const listener of [...this.#listeners]) listener();
  }
}
