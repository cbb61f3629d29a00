import { MicOff, MonitorUp, X } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import { emit, listen } from "../../host/event.ts";
import { availableMonitors, getCurrentWindow } from "../../host/window.ts";
import { Avatar } from "../avatar/Avatar.tsx";
import { platform } from "../platform/platform.ts";
import { PREF_KEYS } from "../prefs/keys.ts";
import { writePref } from "../prefs/storage.ts";
import {
  CALL_WIDGET_EVENTS,
  CALL_WIDGET_MAX_PEOPLE,
  onSomeMonitor,
  storedPosition,
  type CallWidgetPerson,
  type CallWidgetState,
} from "./call-widget.ts";
import { useTransparentPage } from "./useTransparentPage.ts";
import { IconButton } from "../ui/IconButton.tsx";

const PILL = "rgba(14,16,22,0.9)";
const SPEAKING = "#4cd47a";
const SAVE_DELAY_MS = 300;

/** Back where the user left it, when that place is still on a monitor. */
export async function restoreCallWidgetPosition(): Promise<void> {
  const position = storedPosition(PREF_KEYS.callWidgetPosition);
  if (!position) return;
  if (onSomeMonitor(position, await availableMonitors()))
    await getCurrentWindow().setPosition(position, "physical");
}

/** Every move is remembered; the place reached 300 ms after a burst's first move is saved. */
function followMoves(): Promise<() => void> {
  let last: { x: number; y: number } | null = null;
  let pending = false;
  return getCurrentWindow().onMoved((position) => {
    last = position;
    if (pending) return;
    pending = true;
    setTimeout(() => {
      pending = false;
      if (last) writePref(PREF_KEYS.callWidgetPosition, JSON.stringify(last));
    }, SAVE_DELAY_MS);
  });
}

function startDrag(event: MouseEvent): void {
  if (!platform.isDesktop || event.button !== 0) return;
  if ((event.target as Element).closest?.("button")) return;
  event.preventDefault();
  void getCurrentWindow().startDragging().catch(ignoreFailure("the widget stays where it is"));
}

function Person({ person }: { person: CallWidgetPerson }) {
  const ring = person.speaking ? { boxShadow: `0 0 0 2px ${PILL}, 0 0 0 4px ${SPEAKING}` } : undefined;
  const badge = person.sharing ? (
    <MonitorUp size={10} aria-label="Transmitindo" />
  ) : person.muted ? (
    <MicOff size={10} aria-label="Mudo" />
  ) : null;
  return (
    <div className="relative shrink-0 rounded-full" style={ring} title={person.name} data-person={person.id}>
      <Avatar name={person.name} image={person.image} size={38} />
      {badge && (
        <span
          className="absolute -bottom-0.5 -right-0.5 flex h-4 w-4 items-center justify-center rounded-full text-white"
          style={{ background: person.sharing ? SPEAKING : "#3a3d48" }}
        >
          {badge}
        </span>
      )}
    </div>
  );
}

/** The call-widget window's root: the avatars of the people in the user's room. */
export function CallWidgetWindow() {
  useTransparentPage();
  const [people, setPeople] = useState<CallWidgetPerson[]>([]);
  const [sized, setSized] = useState(!platform.isDesktop);
  const column = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!platform.isDesktop) return;
    let gone = false;
    const stops: (() => void)[] = [];
    const keep = (stop: () => void) => (gone ? stop() : stops.push(stop));
    void (async () => {
      await restoreCallWidgetPosition().catch(ignoreFailure("the widget keeps the place it was given"));
      if (gone) return;
      await followMoves().then(keep).catch(ignoreFailure("its place is just not remembered"));
      const stop = await listen<CallWidgetState>(CALL_WIDGET_EVENTS.state, (event) =>
        setPeople(Array.isArray(event.payload?.people) ? event.payload.people : []),
      ).catch(() => null);
      if (!stop) return;
      keep(stop);
      if (!gone)
        await emit(CALL_WIDGET_EVENTS.ready).catch(ignoreFailure("the next change reaches it anyway"));
    })();
    return () => {
      gone = true;
      stops.splice(0).forEach((stop) => stop());
    };
  }, []);

  const shown = people.slice(0, CALL_WIDGET_MAX_PEOPLE);
  const others = people.length - shown.length;
  const bubbles = shown.length + (others > 0 ? 1 : 0);

  // The window takes the column's size and keeps its place while it grows or shrinks.
  useLayoutEffect(() => {
    if (!platform.isDesktop || bubbles === 0) return;
    const box = column.current?.getBoundingClientRect();
    void (async () => {
      try {
        if (!box) return;
        const win = getCurrentWindow();
        const at = await win.outerPosition();
        await win.setSize({ width: Math.ceil(box.width), height: Math.ceil(box.height) }, "logical");
        await win.setPosition(at, "physical");
      } catch {
        // a widget of the wrong size still shows its people
      } finally {
        setSized(true);
      }
    })();
  }, [bubbles]);

  if (people.length === 0) return <div data-root="call-widget" />;
  return (
    <div data-root="call-widget">
      <div
        ref={column}
        className="fixed left-0 top-0 w-max p-1 text-white"
        style={{ visibility: sized ? "visible" : "hidden" }}
      >
        <div
          data-drag-region=""
          title="Arraste para mover"
          onMouseDown={startDrag}
          className="flex flex-col items-center gap-1.5 rounded-full px-1 py-2 ring-1 ring-white/15"
          style={{ background: PILL }}
        >
          <div className="h-1 w-5 rounded-full bg-white/30" aria-hidden />
          {shown.map((person) => (
            <Person key={person.id} person={person} />
          ))}
          {others > 0 && (
            <div className="flex h-[38px] w-[38px] items-center justify-center rounded-full bg-white/10 text-[13px] font-semibold">
              +{others}
            </div>
          )}
          <IconButton
            icon={X}
            iconSize={14}
            label="Esconder até a próxima chamada"
            title="Esconder até a próxima chamada"
            onClick={() =>
              void emit(CALL_WIDGET_EVENTS.closed).catch(
                ignoreFailure("the widget stays until the call ends"),
              )
            }
            className="flex h-6 w-6 items-center justify-center rounded-full text-white/70 hover:bg-white/10"
          />
        </div>
      </div>
    </div>
  );
}
