// Entering the room the game screen shows: one dravon:enter per (gateway status, room, retry), and a failure mark
// when no state answers within ENTRY_TIMEOUT_MS. A reconnection therefore enters again by itself.
import type { GatewayStatus } from "../../core/gateway-client.ts";
import type { OutgoingFrame } from "../../core/gateway-messages.ts";
// The game frame types merge into the gateway's outgoing frames.
import type {} from "../protocol/frames.ts";

export const ENTRY_TIMEOUT_MS = 2_500;

export interface RoomEntryPorts {
  send(frame: OutgoingFrame): boolean;
  /** Called whenever the entered or failed mark changes. */
  changed?(): void;
  setTimer?(callback: () => void, ms: number): unknown;
  clearTimer?(timer: unknown): void;
}

export class RoomEntry {
  #room: string | null = null;
  #status: GatewayStatus = "offline";
  #retry = 0;
  #key: string | null = null;
  #timer: unknown = null;
  #entered = false;
  #failed = false;
  readonly #setTimer: (callback: () => void, ms: number) => unknown;
  readonly #clearTimer: (timer: unknown) => void;

  constructor(private readonly ports: RoomEntryPorts) {
    this.#setTimer = ports.setTimer ?? ((callback, ms) => setTimeout(callback, ms));
    this.#clearTimer = ports.clearTimer ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  }

  get room(): string | null {
    return this.#room;
  }
  get entered(): boolean {
    return this.#entered;
  }
  get failed(): boolean {
    return this.#failed;
  }

  /** The gateway's status, the room and the retry counter as they are now; a change of any enters again. */
  update(status: GatewayStatus, room: string | null): void {
    if (room !== this.#room) {
      this.#leave();
      this.#room = room;
    }
    this.#status = status;
    this.#sync();
  }

  /** "Tentar de novo". */
  retry(): void {
    this.#retry++;
    this.#sync();
  }

  /** A dravon:state arrived; only the room shown counts. */
  stateArrived(ownerId: string): void {
    if (ownerId !== this.#room) return;
    this.#cancelTimer();
    this.#mark(true, false);
  }

  /** The screen goes away: leave the room and stop the timer. */
  dispose(): void {
    this.#leave();
    this.#room = null;
    this.#key = null;
  }

  /** What the status line reads while not entered; null once entered. */
  statusText(isPlace: boolean): string | null {
    if (this.#entered) return null;
    if (this.#status !== "connected") return "Reconectando…";
    if (this.#failed)
      return isPlace ? "Esse lugar está cheio agora." : "Não deu pra entrar nessa cabana agora.";
    return "Entrando…";
  }

  #leave(): void {
    this.#cancelTimer();
    if (this.#room !== null) this.ports.send({ t: "dravon:leave", d: {} });
    this.#mark(false, this.#failed);
  }

  #sync(): void {
    const key = `${this.#status}|${this.#room}|${this.#retry}`;
    if (key === this.#key) return;
    this.#key = key;
    this.#cancelTimer();
    if (this.#status !== "connected" || this.#room === null) {
      this.#mark(false, this.#failed);
      return;
    }
    this.#mark(this.#entered, false);
    this.ports.send({ t: "dravon:enter", d: { ownerId: this.#room } });
    this.#timer = this.#setTimer(() => {
      this.#timer = null;
      this.#mark(this.#entered, true);
    }, ENTRY_TIMEOUT_MS);
  }

  #cancelTimer(): void {
    if (this.#timer !== null) this.#clearTimer(this.#timer);
    this.#timer = null;
  }

  #mark(entered: boolean, failed: boolean): void {
    if (entered === this.#entered && failed === this.#failed) return;
    this.#entered = entered;
    this.#failed = failed;
    this.ports.changed?.();
  }
}
