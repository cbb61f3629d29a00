// Work that no frame should wait for (sprites a room will show) runs between frames, a few milliseconds at a time;
// outside a browser page (no idle callbacks) it runs at once.

const SLICE_MS = 8;

export class IdleSteps {
  #steps: (() => void)[] = [];
  #next = 0;
  #handle: number | null = null;

  add(steps: readonly (() => void)[]): void {
    if (steps.length === 0) return;
    this.#steps.push(...steps);
    if (typeof requestIdleCallback !== "function") {
      this.#runUntil(() => true);
      return;
    }
    this.#handle ??= window.setTimeout(this.#run, 0);
  }

  get pending(): number {
    return this.#steps.length - this.#next;
  }

  clear(): void {
    if (this.#handle !== null) clearTimeout(this.#handle);
    this.#handle = null;
    this.#steps = [];
    this.#next = 0;
  }

  #run = (): void => {
    this.#handle = null;
    // idle callbacks would starve behind a page drawing every frame; a short task between frames does not
    const end = performance.now() + SLICE_MS;
    this.#runUntil(() => performance.now() < end);
    if (this.pending > 0) this.#handle = window.setTimeout(this.#run, 0);
  };

  #runUntil(more: () => boolean): void {
    // at least one step a call, so that a busy page still gets there
    let first = true;
    while (this.#next < this.#steps.length && (first || more())) {
      first = false;
      const step = this.#steps[this.#next++];
      try {
        step();
      } catch {
        // a sprite that cannot be made now is made by the frame that needs it
      }
    }
    if (this.#next >= this.#steps.length) {
      this.#steps = [];
      this.#next = 0;
    }
  }
}
