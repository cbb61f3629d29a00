// The call widget's plumbing: its preference, opening and closing its window one call at a time, what the main
// window sends it, and where it was left on the screen.
import { useEffect, useState } from "react";
import type { Participant } from "../../core/session/derived.ts";
import type { Monitor } from "../../host/window.ts";
import { createLogger } from "../logging/logger.ts";
import { platform } from "../platform/platform.ts";
import { dispatchPageEvent, PAGE_EVENTS, PREF_KEYS } from "../prefs/keys.ts";
import { readJsonPref, readPref, removePref, writePref } from "../prefs/storage.ts";

export const CALL_WIDGET_MAX_PEOPLE = 10;

export const CALL_WIDGET_EVENTS = {
  state: "call-widget:state",
  ready: "call-widget:ready",
  closed: "call-widget:closed",
} as const;

export interface CallWidgetPerson {
  id: string;
  name: string;
  image: string | null;
  muted: boolean;
  sharing: boolean;
  speaking: boolean;
}

export interface CallWidgetState {
  people: CallWidgetPerson[];
}

/** Anything but "off" leaves the widget on, an unreadable store too. */
export const isCallWidgetEnabled = (): boolean => readPref(PREF_KEYS.callWidget) !== "off";

export function setCallWidgetEnabled(on: boolean): void {
  if (on) removePref(PREF_KEYS.callWidget);
  else writePref(PREF_KEYS.callWidget, "off");
  dispatchPageEvent(PAGE_EVENTS.callWidget);
}

export function useCallWidgetEnabled(): boolean {
  const [enabled, setEnabled] = useState(isCallWidgetEnabled);
  useEffect(() => {
    const follow = () => setEnabled(isCallWidgetEnabled());
    window.addEventListener(PAGE_EVENTS.callWidget, follow);
    return () => window.removeEventListener(PAGE_EVENTS.callWidget, follow);
  }, []);
  return enabled;
}

const log = createLogger("call-widget");
let chain: Promise<void> = Promise.resolve();

/** Show and hide run in the order asked, each after the previous one settled; a failure is logged and passed over. */
export function setCallWidgetOpen(open: boolean): Promise<void> {
  chain = chain.then(async () => {
    try {
      await (open ? platform.showCallWidget() : platform.hideCallWidget());
    } catch (error) {
      log.warn(open ? "could not open" : "could not close", {
        error: error instanceof Error ? error.message : String(error),
      });
    }
  });
  return chain;
}

/** The people of the room as the widget shows them; a muted person is never shown speaking. */
export function callWidgetPeople(
  participants: readonly Participant[],
  speakingIds: ReadonlySet<string>,
): CallWidgetPerson[] {
  return participants.map(({ id, name, image, muted, sharing }) => ({
    id,
    name,
    image,
    muted,
    sharing,
    speaking: speakingIds.has(id) && !muted,
  }));
}

export function storedPosition(key: string): { x: number; y: number } | null {
  const value = readJsonPref(key);
  if (typeof value !== "object" || value === null) return null;
  const { x, y } = value as { x?: unknown; y?: unknown };
  return typeof x === "number" && typeof y === "number" && Number.isFinite(x) && Number.isFinite(y)
    ? { x, y }
    : null;
}

/** Whether the position lies well enough on a monitor for the widget to be seen and grabbed there. */
export function onSomeMonitor(position: { x: number; y: number }, monitors: readonly Monitor[]): boolean {
  return monitors.some(({ position: at, size }) => {
    return (
      position.x >= at.x - 8 &&
      position.y >= at.y - 8 &&
      position.x < at.x + size.width - 24 &&
      position.y < at.y + size.height - 24
    );
  });
}
