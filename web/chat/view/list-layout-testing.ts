// The test page does no layout. This gives the message list one: each drawn row is `rowPx` high, the view
// `viewPx`, the content as tall as the rows the list says it holds, and scroll positions clamp as a browser's do.
import { act } from "@testing-library/react";
import { afterEach, beforeEach, vi } from "vitest";

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

const isScroller = (el: Element) => el.getAttribute("data-testid") === "message-scroller";
const isRow = (el: Element) =>
  el.hasAttribute("data-index") && el.parentElement?.dataset.testid === "message-rows";

function contentHeight(scroller: Element, viewPx: number): number {
  const rows = scroller.querySelector<HTMLElement>("[data-testid=message-rows]");
  return Math.max(viewPx, parseFloat(rows?.style.height ?? "0") || 0);
}

export function fakeListLayout({
  rowPx = 100,
  viewPx = 500,
}: {
  rowPx?: number | ((row: HTMLElement) => number);
  viewPx?: number;
} = {}) {
  const observers = new Set<{ callback: ResizeObserverCallback; targets: Set<Element> }>();
  const patched = [
    [HTMLElement.prototype, "clientHeight"],
    [Element.prototype, "scrollHeight"],
    [Element.prototype, "scrollTop"],
    [HTMLElement.prototype, "offsetHeight"],
    [Element.prototype, "scrollTo"],
  ] as const;
  const builtIn = patched.map(([proto, name]) => Object.getOwnPropertyDescriptor(proto, name));
  const tops = new WeakMap<Element, number>();
  // Reading a position makes a browser lay the page out there and then when something changed since.
  let topReads = 0;

  const clamp = (el: Element, top: number) => Math.max(0, Math.min(top, contentHeight(el, viewPx) - viewPx));
  Object.defineProperty(HTMLElement.prototype, "clientHeight", {
    configurable: true,
    get(this: Element) {
      return isScroller(this) ? viewPx : 0;
    },
  });
  Object.defineProperty(Element.prototype, "scrollHeight", {
    configurable: true,
    get(this: Element) {
      return isScroller(this) ? contentHeight(this, viewPx) : 0;
    },
  });
  Object.defineProperty(Element.prototype, "scrollTop", {
    configurable: true,
    get(this: Element) {
      if (isScroller(this)) topReads++;
      return tops.get(this) ?? 0;
    },
    // A browser reports a changed position with a scroll event of its own, after the change.
    set(this: Element, top: number) {
      const before = tops.get(this) ?? 0;
      tops.set(this, isScroller(this) ? clamp(this, top) : top);
      if (tops.get(this) !== before) setTimeout(() => this.dispatchEvent(new Event("scroll")), 0);
    },
  });
  Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
    configurable: true,
    get(this: HTMLElement) {
      if (!isRow(this)) return 0;
      return typeof rowPx === "number" ? rowPx : rowPx(this);
    },
  });
  Object.defineProperty(Element.prototype, "scrollTo", {
    configurable: true,
    value(this: Element, options: ScrollToOptions) {
      this.scrollTop = options.top ?? this.scrollTop;
    },
  });
  vi.stubGlobal(
    "ResizeObserver",
    class {
      private entry: { callback: ResizeObserverCallback; targets: Set<Element> };
      constructor(callback: ResizeObserverCallback) {
        this.entry = { callback, targets: new Set() };
        observers.add(this.entry);
      }
      observe(target: Element) {
        this.entry.targets.add(target);
      }
      unobserve(target: Element) {
        this.entry.targets.delete(target);
      }
      disconnect() {
        this.entry.targets.clear();
        observers.delete(this.entry);
      }
    },
  );

  const resize = () =>
    [...observers].forEach(({ callback, targets }) => {
      const entries = [...targets]
        .filter((target) => target.isConnected)
        .map((target) => {
          const blockSize = target instanceof HTMLElement ? target.offsetHeight : 0;
          return { target, borderBoxSize: [{ blockSize, inlineSize: 800 }] };
        });
      if (entries.length > 0) callback(entries as unknown as ResizeObserverEntry[], {} as ResizeObserver);
    });
  return {
    /** How often the list's scroll position was read. */
    topReads: () => topReads,
    /** Every observer told that something changed size. */
    resize,
    /** What a browser does between two frames: scroll events, then size observers, then what they caused. */
    frame: () =>
      act(async () => {
        await tick();
        resize();
        await tick();
      }),
    restore() {
      patched.forEach(([proto, name], i) => {
        const descriptor = builtIn[i];
        if (descriptor) Object.defineProperty(proto, name, descriptor);
        else delete (proto as unknown as Record<string, unknown>)[name];
      });
      vi.unstubAllGlobals();
      observers.clear();
    },
  };
}

/** For suites about what the rows show: a view so tall that the list draws every row. */
export function drawEveryRow() {
  let layout: ReturnType<typeof fakeListLayout> | null = null;
  beforeEach(() => {
    layout = fakeListLayout({ rowPx: 20, viewPx: 1_000_000 });
  });
  afterEach(() => layout?.restore());
}
