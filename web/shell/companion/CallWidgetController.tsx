import { useEffect, useMemo, useRef, useState } from "react";
import { participantsIn } from "../../core/session/derived.ts";
import { ignoreFailure } from "../../core/failures.ts";
import { emit, listen } from "../../host/event.ts";
import { platform } from "../platform/platform.ts";
import { useSessionSelector, useSessionSlice } from "../session/SessionProvider.tsx";
import {
  CALL_WIDGET_EVENTS,
  callWidgetPeople,
  setCallWidgetOpen,
  useCallWidgetEnabled,
} from "./call-widget.ts";

/** The state text the widget is sent: its people in the room's order, or none outside a room. */
function useStateText(): string {
  return useSessionSelector((s) => {
    const people = s.connectedRoomId
      ? callWidgetPeople(participantsIn(s, s.connectedRoomId), s.speakingIds)
      : [];
    return JSON.stringify({ people });
  });
}

const send = (text: string) =>
  void emit(CALL_WIDGET_EVENTS.state, JSON.parse(text)).catch(
    ignoreFailure("a widget that hears nothing stays empty and hidden"),
  );

/** Opens, feeds and closes the call widget from the main window; renders nothing. */
export function CallWidgetController() {
  const roomId = useSessionSlice("calls", (s) => s.connectedRoomId);
  const enabled = useCallWidgetEnabled();
  const text = useStateText();
  const [closedRoom, setClosedRoom] = useState<string | null>(null);
  const latest = useRef({ text, roomId });
  useEffect(() => {
    latest.current = { text, roomId };
  });

  const hasPeople = useMemo(() => (JSON.parse(text) as { people: unknown[] }).people.length > 0, [text]);
  const open = platform.isDesktop && enabled && roomId !== null && hasPeople && roomId !== closedRoom;

  // Out of every room, the room the widget was closed for is forgotten.
  if (roomId === null && closedRoom !== null) setClosedRoom(null);

  useEffect(() => {
    if (platform.isDesktop) void setCallWidgetOpen(open);
  }, [open]);

  useEffect(() => {
    if (open) send(text);
  }, [open, text]);

  useEffect(() => {
    if (!platform.isDesktop) return;
    const stops: (() => void)[] = [];
    let gone = false;
    const keep = (stop: () => void) => (gone ? stop() : stops.push(stop));
    void listen(CALL_WIDGET_EVENTS.ready, () => send(latest.current.text))
      .then(keep)
      .catch(ignoreFailure("without it the widget waits for the next change"));
    void listen(CALL_WIDGET_EVENTS.closed, () => setClosedRoom(latest.current.roomId))
      .then(keep)
      .catch(ignoreFailure("the widget's own hide button still hides it"));
    return () => {
      gone = true;
      stops.splice(0).forEach((stop) => stop());
      void setCallWidgetOpen(false);
    };
  }, []);

  return null;
}
