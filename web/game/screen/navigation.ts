// Going from room to room: a delayed visit behind the curtain, and the curtain's minimum time once the room is in.
import type { GameHome } from "../core/records.ts";

export const NAVIGATION_DELAY_MS = 250;
export const CURTAIN_MIN_MS = 400;

export const NO_CABIN_NOTICE = "Você ainda não tem cabana. Fale com os gatos da praça.";

/** A home is loaded and the user has not both settled and taken the starter gift. */
export const noCabinYet = (home: GameHome | null): boolean => !!home && !(home.settled && home.kitTaken);

export interface NavigationPorts {
  ownId(): string;
  room(): string;
  home(): GameHome | null;
  notice(text: string): void;
  /** Closes the panel, keeps the target and raises the curtain. */
  begin(target: string): void;
  visit(ownerId: string | null): void;
  setTimer(callback: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

/** `goTo`: a delayed visit behind the curtain; a second call within the delay replaces the first. */
export class Navigator {
  #timer: unknown = null;
  constructor(private readonly ports: NavigationPorts) {}

  get pending(): boolean {
    return this.#timer !== null;
  }

  goTo(target: string | null): void {
    const { ports } = this;
    const own = ports.ownId();
    const to = target ?? own;
    if (to === ports.room()) return;
    if (to === own && noCabinYet(ports.home())) {
      ports.notice(NO_CABIN_NOTICE);
      return;
    }
    ports.begin(to);
    this.cancel();
    this.#timer = ports.setTimer(() => {
      this.#timer = null;
      ports.visit(to === own ? null : to);
    }, NAVIGATION_DELAY_MS);
  }

  cancel(): void {
    if (this.#timer !== null) this.ports.clearTimer(this.#timer);
    this.#timer = null;
  }
}

/** How long the curtain still stays up once the room is entered. */
export const curtainLeft = (shownAt: number, now: number): number =>
  Math.max(0, CURTAIN_MIN_MS - (now - shownAt));

export interface CurtainPorts {
  now(): number;
  /** The curtain's time is up. */
  lower(): void;
  setTimer(callback: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

/** The curtain's timer: it runs while the curtain is up on an entered room with no navigation pending. */
export class CurtainTimer {
  #timer: unknown = null;
  constructor(private readonly ports: CurtainPorts) {}

  follow(due: boolean, since: number): void {
    if (!due) return this.cancel();
    if (this.#timer !== null) return;
    this.#timer = this.ports.setTimer(
      () => {
        this.#timer = null;
        this.ports.lower();
      },
      curtainLeft(since, this.ports.now()),
    );
  }

  cancel(): void {
    if (this.#timer !== null) this.ports.clearTimer(this.#timer);
    this.#timer = null;
  }
}
