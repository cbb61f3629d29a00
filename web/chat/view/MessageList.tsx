import { Hash } from "lucide-react";
import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type ReactNode,
} from "react";
import type { ChatMessage } from "../../core/session/state.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { dayLabel } from "../times.ts";
import { messageRows } from "./message-rows.ts";
import { anchoredTop, FILL_SLACK_PX, onScrollVerdict } from "./scroll-follow.ts";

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
}

const HIGHLIGHT_MS = 1400;
const JUMP_FRAMES = 60;

/** The scrolling history: pages older messages in at the top without moving what is on screen. */
export const MessageList = forwardRef<MessageListHandle, MessageListProps>(function MessageList(p, ref) {
  const scroller = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const stick = useRef(true);
  const lastTop = useRef(0);
  // The content height and scroll position as last seen, kept up to date by every scroll, resize and redraw, so
  // an older page drawn above is put in place from where the view really was, also when it moved meanwhile.
  const seen = useRef({ height: 0, top: 0 });
  // From asking for an older page until it was drawn (or turned out to bring nothing).
  const anchored = useRef(false);
  const loading = useRef(false);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const [atBeginning, setAtBeginning] = useState(false);
  const beginningRef = useRef(false);
  const [highlight, setHighlight] = useState<string | null>(null);
  const { loadOlder, loadUntil, onShowNewer } = p;

  const toBottom = useCallback((smooth = false) => {
    const el = scroller.current;
    if (el) el.scrollTo({ top: el.scrollHeight, behavior: smooth ? "smooth" : "auto" });
  }, []);

  const older = useCallback(async () => {
    const el = scroller.current;
    if (loading.current || beginningRef.current || !el) return;
    loading.current = true;
    setLoadingOlder(true);
    anchored.current = true;
    const result = await loadOlder();
    if (result === "end") {
      beginningRef.current = true;
      setAtBeginning(true);
    }
    loading.current = false;
    setLoadingOlder(false);
  }, [loadOlder]);

  const flash = useCallback((messageId: string) => {
    setHighlight(messageId);
    window.setTimeout(() => setHighlight((h) => (h === messageId ? null : h)), HIGHLIGHT_MS);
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
        const present = document.getElementById(`msg-${messageId}`);
        if (present) {
          present.scrollIntoView({ block: "center", behavior: "smooth" });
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
            const el = document.getElementById(`msg-${messageId}`);
            if (el) {
              el.scrollIntoView({ block: "center" });
              flash(messageId);
            } else if (++frames < JUMP_FRAMES) requestAnimationFrame(attempt);
          };
          requestAnimationFrame(attempt);
        });
      },
    }),
    [flash, loadUntil, onShowNewer, toBottom],
  );

  const measure = useCallback(() => {
    const el = scroller.current;
    if (el) seen.current = { height: el.scrollHeight, top: el.scrollTop };
  }, []);

  const firstKey = p.messages[0]?.id;
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el || !anchored.current) return;
    el.scrollTop = anchoredTop(seen.current, el.scrollHeight);
    lastTop.current = el.scrollTop;
  }, [firstKey, atBeginning]);
  // The page is drawn by the time the list says it is no longer loading; whatever it brought, the anchor goes.
  useLayoutEffect(() => {
    if (!loadingOlder) anchored.current = false;
  }, [loadingOlder]);

  const count = p.messages.length;
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    if (stick.current) toBottom();
    if (el.scrollHeight <= el.clientHeight + FILL_SLACK_PX) void older();
  }, [count, older, toBottom]);

  useEffect(() => {
    const el = scroller.current;
    const inner = content.current;
    if (!el || !inner || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      if (stick.current && !anchored.current) toBottom();
      measure();
    });
    observer.observe(el);
    observer.observe(inner);
    return () => observer.disconnect();
  }, [toBottom, measure]);

  // After every redraw, the view as it now is.
  useLayoutEffect(measure);

  const onScroll = () => {
    const el = scroller.current;
    if (!el) return;
    const verdict = onScrollVerdict(
      { top: el.scrollTop, height: el.scrollHeight, client: el.clientHeight },
      lastTop.current,
      stick.current,
    );
    lastTop.current = el.scrollTop;
    measure();
    stick.current = verdict.stick;
    onShowNewer(verdict.showNewer);
    if (verdict.loadOlder) void older();
  };

  const rows = messageRows(p.messages, p.isBlocked);
  const showBeginning = atBeginning || count === 0;

  return (
    <div
      ref={scroller}
      data-testid="message-scroller"
      className="mv-chat-scroll min-h-0 flex-1 overflow-y-auto overscroll-contain"
      onScroll={onScroll}
    >
      <div ref={content} className="relative flex min-h-full flex-col" style={p.background?.image}>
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
          {showBeginning && p.beginning}
          {rows.map((row) => {
            if (row.kind === "day")
              return (
                <div
                  key={row.key}
                  role="separator"
                  className="mx-4 mt-4 flex items-center gap-2 text-[11px] font-semibold text-text-3"
                >
                  <span className="h-px flex-1 bg-line" />
                  {dayLabel(row.time)}
                  <span className="h-px flex-1 bg-line" />
                </div>
              );
            if (row.kind === "blocked")
              return (
                <div
                  key={row.key}
                  id={`msg-${row.message.id}`}
                  className="mt-2 px-4 pl-[68px] text-[13px] text-text-3 italic"
                >
                  Mensagem de alguém que você bloqueou
                </div>
              );
            return (
              <div key={row.key}>{p.renderMessage(row.message, row.head, highlight === row.message.id)}</div>
            );
          })}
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
