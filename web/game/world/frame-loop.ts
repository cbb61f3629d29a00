// The world's loop on display frames: every frame while something moves, 15 a second when idle with focus and 4
// without, none while the page is hidden; a slow frame runs as many capped steps as the time it covers.

export const IDLE_FOCUSED_MS = 1000 / 15;
export const IDLE_UNFOCUSED_MS = 1000 / 4;
export const STEP_MAX_S = 0.1;
// display frames come a little early or late; an idle frame due within this is drawn
const FRAME_SLACK_MS = 1;

export interface FrameSource {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

export function browserFrames(): FrameSource {
  return {
    request: (callback) => requestAnimationFrame(() => callback()),
    cancel: (handle) => cancelAnimationFrame(handle),
  };
}

export interface LoopOptions {
  doc: Document;
  frames: FrameSource;
  now(): number;
  /** Something moves this instant: every display frame is drawn. */
  needsFullRate(now: number): boolean;
  /** The frame about to be made takes every change so far. */
  settle(): void;
  update(dt: number, now: number): void;
  draw(now: number): void;
}

export class FrameLoop {
  readonly #o: LoopOptions;
  #running = false;
  #last: number | null = null;
  #frame: number | null = null;
  #ended = false;
  #paused = false;

  constructor(options: LoopOptions) {
    this.#o = options;
    options.doc.addEventListener("visibilitychange", this.#onVisibility);
    if (!options.doc.hidden) this.#start();
  }

  get running(): boolean {
    return this.#running;
  }

  /** While the view is out of sight the loop stays stopped, as it does while the page is hidden. */
  setPaused(paused: boolean): void {
    this.#paused = paused;
    if (paused) this.#stop();
    else if (!this.#o.doc.hidden) this.#start();
  }

  end(): void {
    this.#ended = true;
    this.#stop();
    this.#o.doc.removeEventListener("visibilitychange", this.#onVisibility);
  }

  #start(): void {
    if (this.#running || this.#ended || this.#paused) return;
    this.#running = true;
    this.#last = null;
    this.#frame = this.#o.frames.request(this.#tick);
  }

  #stop(): void {
    this.#running = false;
    if (this.#frame !== null) this.#o.frames.cancel(this.#frame);
    this.#frame = null;
  }

  #onVisibility = (): void => {
    if (this.#o.doc.hidden) this.#stop();
    else this.#start();
  };

  #tick = (): void => {
    if (!this.#running) return;
    const o = this.#o;
    this.#frame = o.frames.request(this.#tick);
    const now = o.now();
    if (this.#last !== null && !o.needsFullRate(now)) {
      const focused = typeof o.doc.hasFocus === "function" ? o.doc.hasFocus() : true;
      const interval = focused ? IDLE_FOCUSED_MS : IDLE_UNFOCUSED_MS;
      if (now - this.#last < interval - FRAME_SLACK_MS) return;
    }
    const elapsed = this.#last === null ? 0 : (now - this.#last) / 1000;
    this.#last = now;
    o.settle();
    let done = 0;
    do {
      const dt = Math.min(STEP_MAX_S, elapsed - done);
      done += dt;
      o.update(dt, now - (elapsed - done) * 1000);
    } while (elapsed - done > 1e-9);
    o.draw(now);
  };
}
