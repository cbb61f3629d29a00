import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { createRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ChatMessage } from "../../core/session/state.ts";
import { fakeListLayout } from "./list-layout-testing.ts";
import { MessageList, type MessageListHandle } from "./MessageList.tsx";

// Each drawn row is 100 px high and the view shows 500 px.
const ROW_PX = 100;
const VIEW_PX = 500;
let layout: ReturnType<typeof fakeListLayout>;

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

beforeEach(() => {
  layout = fakeListLayout({ rowPx: ROW_PX, viewPx: VIEW_PX });
});
afterEach(() => {
  cleanup();
  layout.restore();
});

const settle = async () => {
  for (let i = 0; i < 3; i++) await layout.frame();
};

function show(
  messages: ChatMessage[],
  loadOlder: () => Promise<"loaded" | "busy" | "end">,
  extra: {
    keepDrawn?: string[];
    loadUntil?: (id: string) => Promise<boolean>;
    onShowNewer?: (show: boolean) => void;
    onDraw?: (id: string) => void;
  } = {},
) {
  const handle = createRef<MessageListHandle>();
  const props = {
    channelId: "c",
    isBlocked: () => false,
    loadOlder,
    loadUntil: extra.loadUntil ?? (async () => false),
    beginning: null,
    background: null,
    keepDrawn: extra.keepDrawn,
    renderMessage: (m: ChatMessage, head: boolean, highlighted: boolean) => {
      extra.onDraw?.(m.id);
      return (
        <div id={`msg-${m.id}`} data-head={head || undefined} data-highlighted={highlighted || undefined}>
          {m.content}
        </div>
      );
    },
    onShowNewer: extra.onShowNewer ?? (() => {}),
  };
  const view = render(<MessageList ref={handle} {...props} messages={messages} />);
  const scroller = screen.getByTestId("message-scroller");
  const scrollTo = (top: number) => {
    scroller.scrollTop = top;
    fireEvent.scroll(scroller);
  };
  return {
    handle,
    scroller,
    scrollTo,
    bottom: () => scroller.scrollHeight - scroller.clientHeight,
    drawn: () => Array.from(scroller.querySelectorAll("[id^=msg-]"), (el) => el.id),
    /** Where a drawn message ends, from the top of the view. */
    inView: (id: string) => {
      const row = document.getElementById(`msg-${id}`)!.parentElement!;
      return parseFloat(row.style.top) + row.offsetHeight - scroller.scrollTop;
    },
    redraw: (next: ChatMessage[]) => view.rerender(<MessageList ref={handle} {...props} messages={next} />),
  };
}

function pending() {
  let finish: (result: "loaded" | "busy" | "end") => void = () => {};
  const loadOlder = vi.fn(() => new Promise<"loaded" | "busy" | "end">((resolve) => (finish = resolve)));
  return { loadOlder, finish: (result: "loaded" | "busy" | "end") => act(async () => finish(result)) };
}

describe("a long history", () => {
  it("opens at the newest message and draws only the rows near the view", async () => {
    const list = show(range(1, 2000), async () => "end");
    // Rows are measured as they are drawn, and the view follows the bottom while the list grows.
    await vi.waitFor(async () => {
      await layout.frame();
      expect(list.scroller.scrollTop).toBe(list.bottom());
      expect(list.drawn()).toContain("msg-m2000");
    });
    // Besides the rows near the view, only the oldest ones, which the list draws once out of sight in idle time.
    const numbers = list.drawn().map((id) => Number(id.slice("msg-m".length)));
    expect(numbers.filter((n) => n > 40).length).toBeLessThan(40);
    expect(numbers.filter((n) => n > 40 && n <= 1960)).toEqual([]);
    list.scrollTo(list.scroller.scrollTop - 20 * VIEW_PX);
    await settle();
    expect(list.drawn().length).toBeGreaterThan(5);
    expect(list.drawn().length).toBeLessThan(40);
    expect(list.drawn()).not.toContain("msg-m2000");
  });

  it("jumps to a message far above the view and highlights it", async () => {
    const list = show(range(1, 2000), async () => "end");
    await settle();
    act(() => list.handle.current!.jumpTo("m30"));
    await vi.waitFor(() => expect(document.getElementById("msg-m30")?.dataset.highlighted).toBe("true"));
    // About the middle of the view.
    const top = list.scroller.scrollTop;
    expect(top).toBeGreaterThan(25 * ROW_PX);
    expect(top).toBeLessThan(31 * ROW_PX);
  });

  it("jumps to a message that first has to be loaded", async () => {
    let list: ReturnType<typeof show> | null = null;
    const loadUntil = vi.fn(async () => {
      list!.redraw(range(1, 300));
      return true;
    });
    list = show(range(201, 300), async () => "busy", { loadUntil });
    await settle();
    act(() => list.handle.current!.jumpTo("m5"));
    await vi.waitFor(() => expect(document.getElementById("msg-m5")?.dataset.highlighted).toBe("true"));
    expect(loadUntil).toHaveBeenCalledWith("m5");
  });

  it("offers the newer messages once scrolled up, and glides back to the newest", async () => {
    const onShowNewer = vi.fn();
    const list = show(range(1, 2000), async () => "end", { onShowNewer });
    await vi.waitFor(async () => {
      await layout.frame();
      expect(list.drawn()).toContain("msg-m2000");
    });
    list.scrollTo(list.scroller.scrollTop - 10 * VIEW_PX);
    await settle();
    expect(onShowNewer).toHaveBeenLastCalledWith(true);
    act(() => list.handle.current!.stickToBottom(true));
    expect(onShowNewer).toHaveBeenLastCalledWith(false);
    await vi.waitFor(async () => {
      await layout.frame();
      expect(list.scroller.scrollTop).toBe(list.bottom());
      expect(list.drawn()).toContain("msg-m2000");
    });
    // Following the bottom again: a new message is brought into view.
    list.redraw(range(1, 2001));
    await vi.waitFor(async () => {
      await layout.frame();
      expect(list.drawn()).toContain("msg-m2001");
      expect(list.scroller.scrollTop).toBe(list.bottom());
    });
  });

  it("keeps the row of an edit being typed drawn while the view is far from it", async () => {
    const list = show(range(1, 2000), async () => "end", { keepDrawn: ["m1990"] });
    await settle();
    list.scrollTo(0);
    await settle();
    expect(list.drawn()).toContain("msg-m1");
    expect(list.drawn()).toContain("msg-m1990");
    expect(list.drawn()).not.toContain("msg-m1980");
  });
});

it("puts an older page in place from where the view was when it arrived, not when it was asked for", async () => {
  const older = pending();
  const list = show(range(11, 30), older.loadOlder);
  await settle();
  list.scrollTo(1500);
  list.scrollTo(300);
  expect(older.loadOlder).toHaveBeenCalledTimes(1);
  // Scrolled on while the page was on its way.
  list.scrollTo(120);
  await settle();
  const before = list.inView("m12");
  list.redraw(range(1, 30));
  await older.finish("loaded");
  await settle();
  // The ten new messages went above what was on screen, which did not move.
  expect(list.inView("m12")).toBe(before);
  expect(list.scroller.scrollTop).toBeGreaterThan(1000);
});

it("follows the bottom again after a page that brought nothing new", async () => {
  const older = pending();
  const messages = range(11, 30);
  const list = show(messages, older.loadOlder);
  await settle();
  list.scrollTo(300);
  await older.finish("loaded");
  list.scrollTo(list.bottom());
  await settle();
  // A message arrives and the content grows while the view sticks to the bottom.
  list.redraw([...messages, message(31)]);
  await settle();
  list.scroller.scrollTop = 1500;
  act(() => layout.resize());
  expect(list.scroller.scrollTop).toBe(list.bottom());
  expect(list.drawn()).toContain("msg-m31");
});

it("keeps the text on screen in place when an older page of the same day comes in and its first message joins the page's group", async () => {
  layout.restore();
  // A group head is taller than a grouped message: it has the author's line.
  layout = fakeListLayout({
    rowPx: (row) => (row.querySelector("[data-head]") ? 130 : row.querySelector("[id^=msg-]") ? 100 : 30),
    viewPx: VIEW_PX,
  });
  const byAna = (from: number, to: number) =>
    range(from, to).map((m) => ({ ...m, authorId: "ana", authorName: "Ana" }));
  const older = pending();
  const list = show(byAna(11, 30), older.loadOlder);
  await settle();
  // At the very top, where the day's separator is.
  list.scrollTo(0);
  await settle();
  expect(older.loadOlder).toHaveBeenCalledTimes(1);
  expect(document.querySelector("#msg-m11[data-head]")).not.toBeNull();
  const before = list.inView("m11");
  list.redraw(byAna(1, 30));
  await older.finish("loaded");
  await settle();
  expect(document.querySelector("#msg-m11[data-head]")).toBeNull();
  expect(list.inView("m11")).toBe(before);
  expect(list.scroller.scrollTop).toBeGreaterThan(900);
});

describe("opening", () => {
  it.each([
    ["already held", true],
    ["arriving after the list is up", false],
  ])("draws a long history from its newest rows, never its oldest first (%s)", async (_, held) => {
    const drawn: string[] = [];
    const list = show(held ? range(1, 2000) : [], async () => "busy", { onDraw: (id) => drawn.push(id) });
    if (!held) {
      await settle();
      list.redraw(range(1, 2000));
    }
    await settle();
    expect(list.scroller.scrollTop).toBe(list.bottom());
    expect(list.drawn()).toContain("msg-m2000");
    const opening = drawn.slice(0, drawn.indexOf("m2000"));
    expect(opening.filter((id) => Number(id.slice(1)) < 1900)).toEqual([]);
  });

  it("keeps what is on screen in place on a jump straight to the top and the older page that follows", async () => {
    layout.restore();
    // The oldest message replies, and no row of that shape is among the newest ones drawn first.
    layout = fakeListLayout({
      rowPx: (row) => (row.querySelector("#msg-m11") ? 150 : 100),
      viewPx: VIEW_PX,
    });
    const older = pending();
    const messages = range(11, 40);
    messages[0] = {
      ...messages[0],
      replyTo: { id: "m1", authorId: "ana", authorName: "Ana", content: "antes" },
    };
    const list = show(messages, older.loadOlder);
    await settle();
    expect(list.scroller.scrollTop).toBe(list.bottom());
    // A while after opening, the oldest rows are drawn out of sight once.
    await vi.waitFor(async () => {
      await layout.frame();
      expect(list.drawn()).toContain("msg-m11");
    });
    await settle();
    expect(list.scroller.scrollTop).toBe(list.bottom());
    const watched = "m14";
    // Where the row is when the view has just been put at the top, before anything is drawn there.
    list.scroller.scrollTop = 0;
    const before = list.inView(watched);
    await settle();
    expect(older.loadOlder).toHaveBeenCalledTimes(1);
    expect(list.inView(watched)).toBe(before);
    list.redraw([...range(1, 10), ...messages]);
    await older.finish("loaded");
    await settle();
    expect(list.inView(watched)).toBe(before);
    expect(list.scroller.scrollTop).toBeGreaterThan(900);
  });
});

describe("keeping the reader's place", () => {
  it("keeps a move the reader just made, and puts an older page arriving in the same frame on top of it", async () => {
    const list = show(range(11, 30), async () => "busy");
    await settle();
    list.scrollTo(1500);
    await settle();
    // The reader moves; the scroll event for it comes after the redraw that brings ten older messages.
    list.scroller.scrollTop = 1200;
    list.redraw(range(1, 30));
    expect(list.scroller.scrollTop).toBe(1200 + 10 * ROW_PX);
    await settle();
    expect(list.scroller.scrollTop).toBe(1200 + 10 * ROW_PX);
    // The anchor was taken afresh where the reader is: a later change above keeps that place.
    const watched = list.inView("m14");
    list.redraw(range(-4, 30));
    await settle();
    expect(list.inView("m14")).toBe(watched);
  });

  it("neither moves nor reads the position on a redraw that changes nothing above the reader", async () => {
    const list = show(range(1, 60), async () => "busy");
    await settle();
    // The idle pass over the oldest rows is over before the reader moves: on a slow machine it could otherwise
    // land between the move and its scroll event.
    await vi.waitFor(() => expect(list.drawn()).toContain("msg-m1"), { timeout: 5000 });
    await settle();
    list.scrollTo(2000);
    await settle();
    // A move of the reader's whose scroll event is still to come.
    list.scroller.scrollTop = 1800;
    const reads = layout.topReads();
    list.redraw([...range(1, 59), { ...message(60), content: "editada" }]);
    expect(layout.topReads()).toBe(reads);
    await settle();
    expect(list.scroller.scrollTop).toBe(1800);
  });
});
