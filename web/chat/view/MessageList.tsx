import { measureElement, useVirtualizer, type Range, type Virtualizer } from "@tanstack/react-virtual";
import { Hash } from "lucide-react";
import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type ReactNode,
} from "react";
import type { ChatMessage } from "../../core/session/state.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { dayLabel } from "../times.ts";
import { messageRows, type MessageRow } from "./message-rows.ts";
import { FILL_SLACK_PX, onScrollVerdict } from "./scroll-follow.ts";

export interface ChatBackground {
  image: CSSProperties;
  dim: number;
}

export interface MessageListHandle {
  jumpTo(messageId: string): void;
  stickToBottom(smooth: boolean): void;
}

export interface MessageListProps {
  channelId: string;
  messages: readonly ChatMessage[];
  isBlocked(userId: string): boolean;
  loadOlder(): Promise<"loaded" | "busy" | "end">;
  loadUntil(messageId: string): Promise<boolean>;
  beginning: ReactNode;
  background: ChatBackground | null;
  renderMessage(message: ChatMessage, head: boolean, highlighted: boolean): ReactNode;
  onShowNewer(show: boolean): void;
  /** Messages whose rows stay drawn while scrolled out of view (an edit being typed, a delete being asked). */
  keepDrawn?: readonly (string | null)[];
}

const HIGHLIGHT_MS = 1400;
const JUMP_FRAMES = 60;
// Rows drawn beyond each edge of the view, so a quick scroll does not show blank space before they are drawn.
const OVERSCAN_ROWS = 12;

// A while after the view is up, once the page is idle (or soon when it stays busy).
const IDLE_AFTER_MS = 300;
function whenIdle(run: () => void): () => void {
  let idle: number | undefined;
  const wait = window.setTimeout(() => {
    if (typeof requestIdleCallback === "function") idle = requestIdleCallback(run, { timeout: 500 });
    else run();
  }, IDLE_AFTER_MS);
  return () => {
    window.clearTimeout(wait);
    if (idle !== undefined) cancelIdleCallback(idle);
  };
}

type ListItem = MessageRow | { kind: "beginning"; key: string };
const noAdjustment = () => false;
const BEGINNING_KEY = "beginning";

// First guesses at a row's height, before any row of its shape was measured.
function estimatedHeight(item: ListItem | undefined): number {
  switch (item?.kind) {
    case "beginning":
      return 130;
    case "day":
      return 32;
    case "blocked":
      return 28;
    case "message":
      return (item.head ? 64 : 24) + (item.message.replyTo ? 20 : 0);
    default:
      return 40;
  }
}

const LINK = /https?:\/\//;
const bodyShapes = new WeakMap<ChatMessage, string>();
// Rows that tend to be of one height: a guess that matches what the row measures moves nothing once it is drawn,
// so scrolling into rows never drawn lays the page out once a frame instead of again for each row that was off.
function rowShape(item: ListItem | undefined): string {
  if (!item) return "";
  if (item.kind !== "message") return item.kind;
  const m = item.message;
  let body = bodyShapes.get(m);
  if (body === undefined) {
    // A long text wraps onto more lines.
    body = `${LINK.test(m.content) ? "link" : ""} ${Math.min(8, Math.floor(m.content.length / 80))}`;
    bodyShapes.set(m, body);
  }
  return `${item.head ? (m.replyTo ? "reply" : "head") : "body"} ${body}`;
}

/**
 * The scrolling history. Only the rows near the view are drawn; older pages come in at the top without moving
 * what is on screen (the list keeps the row the reader is on where it was).
 */
export const MessageList = forwardRef<MessageListHandle, MessageListProps>(function MessageList(p, ref) {
  const scroller = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const stick = useRef(true);
  const lastTop = useRef(0);
  // A scroll the list started itself (a glide to the bottom, a jump) owns the position until it settles.
  const gliding = useRef(false);
  const loading = useRef(false);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const [atBeginning, setAtBeginning] = useState(false);
  const beginningRef = useRef(false);
  const [highlight, setHighlight] = useState<string | null>(null);
  const { loadOlder, loadUntil, onShowNewer, messages, isBlocked } = p;

  const count = messages.length;
  const showBeginning = atBeginning || count === 0;
  const items = useMemo<ListItem[]>(() => {
    const rows: ListItem[] = messageRows(messages, isBlocked);
    return showBeginning ? [{ kind: "beginning", key: BEGINNING_KEY }, ...rows] : rows;
  }, [messages, isBlocked, showBeginning]);
  const itemsRef = useRef(items);
  itemsRef.current = items;
  const indexOf = useCallback(
    (messageId: string) =>
      itemsRef.current.findIndex((item) => "message" in item && item.message.id === messageId),
    [],
  );

  const indexByKey = useMemo(() => new Map(items.map((item, i) => [item.key, i])), [items]);
  const indexByKeyRef = useRef(indexByKey);
  indexByKeyRef.current = indexByKey;

  // The row the reader is on, where its bottom was in the list and where the view was. Whatever changes above it
  // (an older page, rows measured as they are drawn, a message that joins a group and loses its author line), the
  // view moves by as much, so that the row stays where it is on screen. Its bottom, so that the text stays even
  // when its head goes.
  const anchor = useRef<{ key: string; end: number; top: number } | null>(null);
  // The position the list last put the view at itself: its scroll event says nothing about where the reader is.
  const setTop = useRef<number | null>(null);

  // The list opens at its newest rows, so the oldest ones held have never been measured: a jump straight to the
  // top would draw them at their guessed heights, and what the reader looks at there would move as they are
  // measured. Once the view is drawn, the oldest rows are drawn out of sight once, in idle time, for each oldest
  // row the list comes to hold.
  const firstKey = items[0]?.key ?? null;
  const [topPass, setTopPass] = useState<string | null>(null);
  const topDrawn = useRef<string | null>(null);
  useEffect(() => {
    if (firstKey === null || topDrawn.current === firstKey) return;
    return whenIdle(() => setTopPass(firstKey));
  }, [firstKey]);
  useLayoutEffect(() => {
    if (topPass !== null) topDrawn.current = topPass;
  }, [topPass]);

  const kept = (p.keepDrawn ?? []).filter((id): id is string => id !== null).join("\n");
  const rangeExtractor = useCallback(
    (range: Range) => {
      const start = Math.max(0, range.startIndex - range.overscan);
      const end = Math.min(range.count - 1, range.endIndex + range.overscan);
      const drawn = new Set<number>();
      for (let i = start; i <= end; i++) drawn.add(i);
      if (topPass !== null && topDrawn.current !== topPass && itemsRef.current[0]?.key === topPass)
        for (let i = 0; i <= Math.min(range.count - 1, end - start); i++) drawn.add(i);
      // The rows where the view is about to be put back are drawn before it gets there.
      const anchored = anchor.current ? indexByKeyRef.current.get(anchor.current.key) : undefined;
      if (anchored !== undefined)
        for (
          let i = Math.max(0, anchored - range.overscan);
          i <= Math.min(range.count - 1, anchored + range.overscan + (range.endIndex - range.startIndex));
          i++
        )
          drawn.add(i);
      if (kept !== "")
        for (const id of kept.split("\n")) {
          const index = indexOf(id);
          if (index >= 0) drawn.add(index);
        }
      return [...drawn].sort((a, b) => a - b);
    },
    [kept, indexOf, topPass],
  );

  // Until the list is laid out: about the window's height, so a list that opens at its newest rows draws enough
  // of them.
  const openingRect = useMemo(() => ({ width: 0, height: window.innerHeight }), []);
  // The last measured height of each row shape, the guess for rows of that shape not drawn yet.
  const measuredShapes = useRef(new Map<string, number>());
  // A shape measured for the first time guesses anew every row not drawn yet.
  const [shapesSeen, setShapesSeen] = useState(0);
  // New functions with each list and each new shape, so the virtualizer lays the rows out again (it does on a new
  // key function).
  const estimateSize = useCallback(
    (index: number) => {
      const item = items[index];
      return measuredShapes.current.get(rowShape(item)) ?? estimatedHeight(item);
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [items, shapesSeen],
  );
  const measureRow = useCallback(
    (
      element: Element,
      entry: ResizeObserverEntry | undefined,
      instance: Virtualizer<HTMLDivElement, Element>,
    ) => {
      const size = measureElement(element, entry, instance);
      const index = instance.indexFromElement(element);
      const shape = rowShape(itemsRef.current[index]);
      if (!measuredShapes.current.has(shape)) setShapesSeen((n) => n + 1);
      measuredShapes.current.set(shape, size);
      return size;
    },
    [],
  );
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const getItemKey = useCallback((index: number) => items[index]?.key ?? index, [items, shapesSeen]);
  // The view reads the virtualizer's rows afresh on every render and is not compiled.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize,
    getItemKey,
    overscan: OVERSCAN_ROWS,
    rangeExtractor,
    measureElement: measureRow,
    initialRect: openingRect,
  });
  // The list keeps the reader's row in place itself (below), for every change of size above it.
  virtualizer.shouldAdjustScrollPositionOnItemSizeChange = noAdjustment;
  // While the view follows the newest message, rows are drawn from the bottom, where the view is about to be put
  // (a conversation opening, rows guessed anew): never the rows at the old position first, to be dropped once the
  // view gets there.
  if (stick.current && !gliding.current)
    virtualizer.scrollOffset = Math.max(
      0,
      virtualizer.getTotalSize() - (virtualizer.scrollRect ?? openingRect).height,
    );

  const recordAnchor = useCallback(() => {
    const el = scroller.current;
    if (!el) return;
    virtualizer.getTotalSize();
    const rows = virtualizer.measurementsCache;
    const top = el.scrollTop;
    anchor.current = null;
    for (let i = virtualizer.getVirtualItemForOffset(top)?.index ?? 0; i < rows.length; i++) {
      const row = rows[i];
      const item = itemsRef.current[i];
      if (!row || !item) break;
      if ((item.kind === "message" || item.kind === "blocked") && row.end > top) {
        anchor.current = { key: item.key, end: row.end, top };
        return;
      }
    }
  }, [virtualizer]);

  const keepAnchor = useCallback(() => {
    const el = scroller.current;
    const held = anchor.current;
    if (!el || !held || stick.current || gliding.current) return;
    const index = indexByKeyRef.current.get(held.key);
    if (index === undefined) return;
    virtualizer.getTotalSize();
    const row = virtualizer.measurementsCache[index];
    if (!row) return;
    const shift = row.end - held.end;
    // Nothing moved above the reader: the position is left alone and not even read, as reading it right after a
    // redraw makes the browser lay the page out there and then.
    if (Math.abs(shift) < 1) return;
    // A position set since the anchor was taken (the reader's move, whose scroll event comes a frame later) is
    // kept, and the shift goes on top of it.
    const now = el.scrollTop;
    const moved = Math.abs(now - held.top) >= 1;
    el.scrollTop = (moved ? now : held.top) + shift;
    anchor.current = { key: held.key, end: row.end, top: el.scrollTop };
    // After a move of the reader's, its scroll event takes the anchor afresh, where the view is then.
    setTop.current = moved ? null : anchor.current.top;
  }, [virtualizer]);

  const toBottom = useCallback(
    (smooth = false) => {
      const el = scroller.current;
      if (!el) return;
      if (smooth && itemsRef.current.length > 0) {
        gliding.current = true;
        virtualizer.scrollToEnd({
          behavior: "smooth",
          onSettled: () => {
            gliding.current = false;
            // Rows measured on the way can have grown the list past where the glide ended.
            if (stick.current) el.scrollTop = el.scrollHeight;
          },
        });
      } else {
        if (gliding.current) virtualizer.cancelScroll();
        gliding.current = false;
        el.scrollTop = el.scrollHeight;
      }
    },
    [virtualizer],
  );

  const glideTo = useCallback(
    (index: number, smooth: boolean) => {
      gliding.current = true;
      virtualizer.scrollToIndex(index, {
        align: "center",
        behavior: smooth ? "smooth" : "auto",
        onSettled: () => {
          if (!smooth) {
            gliding.current = false;
            return;
          }
          // Rows measured on the way (guessed until then) can have moved it: centred again, at once.
          virtualizer.scrollToIndex(index, { align: "center", onSettled: () => (gliding.current = false) });
        },
      });
    },
    [virtualizer],
  );

  const older = useCallback(async () => {
    const el = scroller.current;
    if (loading.current || beginningRef.current || !el) return;
    loading.current = true;
    setLoadingOlder(true);
    const result = await loadOlder();
    if (result === "end") {
      beginningRef.current = true;
      setAtBeginning(true);
    }
    loading.current = false;
    setLoadingOlder(false);
  }, [loadOlder]);

  // Cleared when the list goes, so a highlight's end never fires into a page that is gone.
  const highlightTimer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(highlightTimer.current), []);
  const flash = useCallback((messageId: string) => {
    setHighlight(messageId);
    window.clearTimeout(highlightTimer.current);
    highlightTimer.current = window.setTimeout(
      () => setHighlight((h) => (h === messageId ? null : h)),
      HIGHLIGHT_MS,
    );
  }, []);

  useImperativeHandle(
    ref,
    () => ({
      stickToBottom(smooth) {
        stick.current = true;
        onShowNewer(false);
        toBottom(smooth);
      },
      jumpTo(messageId) {
        const present = indexOf(messageId);
        if (present >= 0) {
          glideTo(present, true);
          flash(messageId);
          return;
        }
        stick.current = false;
        setLoadingOlder(true);
        void loadUntil(messageId).then((found) => {
          setLoadingOlder(false);
          if (!found) return;
          let frames = 0;
          const attempt = () => {
            const index = indexOf(messageId);
            if (index >= 0) {
              glideTo(index, false);
              flash(messageId);
            } else if (++frames < JUMP_FRAMES) requestAnimationFrame(attempt);
          };
          requestAnimationFrame(attempt);
        });
      },
    }),
    [flash, loadUntil, onShowNewer, toBottom, indexOf, glideTo],
  );

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    if (stick.current && !gliding.current) toBottom();
    if (el.scrollHeight <= el.clientHeight + FILL_SLACK_PX) void older();
  }, [count, older, toBottom]);

  // After every redraw: rows above the reader may have been added or measured.
  useLayoutEffect(keepAnchor);

  useEffect(() => {
    const el = scroller.current;
    const inner = content.current;
    if (!el || !inner || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      if (stick.current && !gliding.current) toBottom();
      else keepAnchor();
    });
    observer.observe(el);
    observer.observe(inner);
    return () => observer.disconnect();
  }, [toBottom, keepAnchor]);

  const onScroll = () => {
    const el = scroller.current;
    if (!el) return;
    const verdict = onScrollVerdict(
      { top: el.scrollTop, height: el.scrollHeight, client: el.clientHeight },
      lastTop.current,
      stick.current,
    );
    lastTop.current = el.scrollTop;
    stick.current = verdict.stick;
    onShowNewer(verdict.showNewer);
    if (setTop.current !== null && Math.abs(el.scrollTop - setTop.current) < 1) setTop.current = null;
    else recordAnchor();
    if (verdict.loadOlder) void older();
  };

  const drawRow = (item: ListItem) => {
    switch (item.kind) {
      case "beginning":
        return p.beginning;
      case "day":
        return (
          <div
            role="separator"
            className="mx-4 flex items-center gap-2 pt-4 text-[11px] font-semibold text-text-3"
          >
            <span className="h-px flex-1 bg-line" />
            {dayLabel(item.time)}
            <span className="h-px flex-1 bg-line" />
          </div>
        );
      case "blocked":
        return (
          <div id={`msg-${item.message.id}`} className="px-4 pt-2 pl-[68px] text-[13px] text-text-3 italic">
            Mensagem de alguém que você bloqueou
          </div>
        );
      case "message":
        return p.renderMessage(item.message, item.head, highlight === item.message.id);
    }
  };

  return (
    <div
      ref={scroller}
      data-testid="message-scroller"
      className="mv-chat-scroll min-h-0 flex-1 overflow-y-auto overscroll-contain [overflow-anchor:none]"
      onScroll={onScroll}
    >
      <div
        ref={content}
        data-testid="message-content"
        className="relative flex min-h-full flex-col"
        style={p.background?.image}
      >
        {p.background && (
          <div
            aria-hidden
            className="pointer-events-none absolute inset-0 bg-bg"
            style={{ opacity: p.background.dim }}
          />
        )}
        <div className="relative flex flex-1 flex-col justify-end pb-4">
          {loadingOlder && !showBeginning && (
            <div className="sticky top-0 z-10 -mb-10 flex h-10 items-center justify-center text-[12px] text-text-3">
              Carregando mensagens anteriores…
            </div>
          )}
          <div
            data-testid="message-rows"
            className="relative w-full shrink-0"
            style={{ height: virtualizer.getTotalSize() }}
          >
            {virtualizer.getVirtualItems().map((row) => {
              const item = items[row.index];
              if (!item) return null;
              return (
                <div
                  key={row.key}
                  data-index={row.index}
                  ref={virtualizer.measureElement}
                  className="absolute left-0 w-full"
                  style={{ top: row.start }}
                >
                  {drawRow(item)}
                </div>
              );
            })}
          </div>
        </div>
      </div>
    </div>
  );
});

export function BeginningBlock({
  dm,
  name,
  image,
  empty,
}: {
  dm: boolean;
  name: string;
  image?: string | null;
  empty: boolean;
}) {
  return (
    <div className="px-4 pt-6 pb-2">
      {dm ? (
        <Avatar name={name} image={image} size={56} />
      ) : (
        <span className="grid size-14 place-items-center rounded-full bg-surface-2 text-text-2">
          <Hash size={28} aria-hidden />
        </span>
      )}
      <p className="mt-2 text-[15px] font-semibold text-text-1">
        {dm ? `Este é o começo da sua conversa com ${name}.` : `Este é o começo de #${name}.`}
      </p>
      {empty && <p className="text-[13px] text-text-3">Diga um oi.</p>}
    </div>
  );
}
