import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { ChatMessage } from "../../core/session/state.ts";
import { MessageList } from "./MessageList.tsx";

// The test page does no layout: each drawn message is 100 px high and the view shows 500 px.
const ROW_PX = 100;
const VIEW_PX = 500;
const resized: (() => void)[] = [];

const message = (n: number): ChatMessage => ({
  id: `m${n}`,
  channelId: "c",
  authorId: n % 2 ? "ana" : "bia",
  authorName: n % 2 ? "Ana" : "Bia",
  content: `mensagem ${n}`,
  createdAt: 1_000_000 + n * 60_000,
});
const range = (from: number, to: number) =>
  Array.from({ length: to - from + 1 }, (_, i) => message(from + i));

const layout = ["scrollHeight", "clientHeight"] as const;
const builtIn = layout.map((name) => Object.getOwnPropertyDescriptor(Element.prototype, name));

beforeEach(() => {
  const isScroller = (el: Element) => el.getAttribute("data-testid") === "message-scroller";
  Object.defineProperty(Element.prototype, "scrollHeight", {
    configurable: true,
    get(this: Element) {
      return isScroller(this) ? this.querySelectorAll("[data-row]").length * ROW_PX : 0;
    },
  });
  Object.defineProperty(Element.prototype, "clientHeight", {
    configurable: true,
    get(this: Element) {
      return isScroller(this) ? VIEW_PX : 0;
    },
  });
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(callback: () => void) {
        resized.push(callback);
      }
      observe() {}
      disconnect() {}
    },
  );
});
afterEach(() => {
  cleanup();
  layout.forEach((name, i) => {
    const descriptor = builtIn[i];
    if (descriptor) Object.defineProperty(Element.prototype, name, descriptor);
    else delete (Element.prototype as unknown as Record<string, unknown>)[name];
  });
  vi.unstubAllGlobals();
  resized.length = 0;
});

function show(messages: ChatMessage[], loadOlder: () => Promise<"loaded" | "busy" | "end">) {
  const props = {
    channelId: "c",
    isBlocked: () => false,
    loadOlder,
    loadUntil: async () => false,
    beginning: null,
    background: null,
    renderMessage: (m: ChatMessage) => <div data-row>{m.content}</div>,
    onShowNewer: () => {},
  };
  const view = render(<MessageList {...props} messages={messages} />);
  const scroller = screen.getByTestId("message-scroller");
  scroller.scrollTo = ((options: ScrollToOptions) => {
    scroller.scrollTop = options.top ?? 0;
  }) as typeof scroller.scrollTo;
  const scrollTo = (top: number) => {
    scroller.scrollTop = top;
    fireEvent.scroll(scroller);
  };
  return {
    scroller,
    scrollTo,
    redraw: (next: ChatMessage[]) => view.rerender(<MessageList {...props} messages={next} />),
  };
}

function pending() {
  let finish: (result: "loaded" | "busy" | "end") => void = () => {};
  const loadOlder = vi.fn(() => new Promise<"loaded" | "busy" | "end">((resolve) => (finish = resolve)));
  return { loadOlder, finish: (result: "loaded" | "busy" | "end") => act(async () => finish(result)) };
}

it("puts an older page in place from where the view was when it arrived, not when it was asked for", async () => {
  const older = pending();
  const list = show(range(11, 30), older.loadOlder);
  list.scrollTo(1500);
  list.scrollTo(300);
  expect(older.loadOlder).toHaveBeenCalledTimes(1);
  // Scrolled on while the page was on its way.
  list.scrollTo(120);
  list.redraw(range(1, 30));
  await older.finish("loaded");
  // The ten new messages are 1,000 px above what was on screen.
  expect(list.scroller.scrollTop).toBe(1120);
});

it("follows the bottom again after a page that brought nothing new", async () => {
  const older = pending();
  const messages = range(11, 30);
  const list = show(messages, older.loadOlder);
  list.scrollTo(300);
  await older.finish("loaded");
  list.scrollTo(messages.length * ROW_PX - VIEW_PX);
  // A message arrives and the content grows while the view sticks to the bottom.
  list.redraw([...messages, message(31)]);
  list.scroller.scrollTop = 1500;
  act(() => resized.forEach((callback) => callback()));
  expect(list.scroller.scrollTop).toBe((messages.length + 1) * ROW_PX);
});
