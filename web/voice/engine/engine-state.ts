// What the engine's parts share: the room of the moment, the user's own voice, and who hears the engine (the
// session through its events, the views through the media changes).
import type { Room } from "livekit-client";
import type { CallEngineEvents } from "../../core/session/calls.ts";

export type VoiceEvents = CallEngineEvents;

export class EngineState {
  room: Room | null = null;
  /** Set once the room is connected; a join under way has a room but no id yet. */
  roomId: string | null = null;
  muted = false;
  deafened = false;

  readonly #handlers: Partial<VoiceEvents> = {};
  readonly #mediaListeners = new Set<() => void>();
  #mediaTick = 0;

  on<E extends keyof VoiceEvents>(event: E, handler: VoiceEvents[E]): void {
    this.#handlers[event] = handler;
  }

  emit<E extends keyof VoiceEvents>(event: E, ...args: Parameters<VoiceEvents[E]>): void {
    if (event === "roomChanged") this.mediaChanged();
    const handler = this.#handlers[event] as ((...a: Parameters<VoiceEvents[E]>) => void) | undefined;
    handler?.(...args);
  }

  /** The room's tracks may have changed: the views read theirs again. */
  mediaChanged(): void {
    this.#mediaTick++;
    for (const listener of [...this.#mediaListeners]) listener();
  }

  get mediaTick(): number {
    return this.#mediaTick;
  }

  onMediaChange(listener: () => void): () => void {
    this.#mediaListeners.add(listener);
    return () => void this.#mediaListeners.delete(listener);
  }
}
