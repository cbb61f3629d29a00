import { z } from "zod";
import { invokePlugin, hostTransport } from "./host.ts";
import type { UnlistenFn } from "./event.ts";
import type { HostImage } from "./image.ts";

export const PhysicalPositionSchema = z.object({ x: z.number(), y: z.number() });
export type PhysicalPosition = z.infer<typeof PhysicalPositionSchema>;

export const MonitorSchema = z.object({
  name: z.string().nullable(),
  /** Top-left corner, physical pixels. */
  position: PhysicalPositionSchema,
  /** Physical pixels. */
  size: z.object({ width: z.number(), height: z.number() }),
  scaleFactor: z.number(),
});
export type Monitor = z.infer<typeof MonitorSchema>;

/** Pixels of the screen ("physical") or pixels before the window's scale factor ("logical"). */
export type PixelUnit = "physical" | "logical";

/** The event the shell sends a window after it moved; the payload is its new outer position. */
export const WINDOW_MOVED_EVENT = "window:moved";

/** The window this page runs in. Every function acts on this window only. */
export class HostWindow {
  constructor(readonly label: string) {}

  close(): Promise<void> {
    return this.call("close");
  }
  hide(): Promise<void> {
    return this.call("hide");
  }
  show(): Promise<void> {
    return this.call("show");
  }
  minimize(): Promise<void> {
    return this.call("minimize");
  }
  unminimize(): Promise<void> {
    return this.call("unminimize");
  }
  toggleMaximize(): Promise<void> {
    return this.call("toggle_maximize");
  }
  setFocus(): Promise<void> {
    return this.call("set_focus");
  }
  /** Starts a move of the window by the mouse, as a press on a title bar does. */
  startDragging(): Promise<void> {
    return this.call("start_dragging");
  }
  setPosition(position: { x: number; y: number }, unit: PixelUnit = "physical"): Promise<void> {
    return this.call("set_position", { x: position.x, y: position.y, unit });
  }
  setSize(size: { width: number; height: number }, unit: PixelUnit = "logical"): Promise<void> {
    return this.call("set_size", { width: size.width, height: size.height, unit });
  }
  /** Top-left corner of the window's frame, physical pixels. */
  async outerPosition(): Promise<PhysicalPosition> {
    return PhysicalPositionSchema.parse(await this.call("outer_position"));
  }
  /** The unread count on the program's launcher entry; null or 0 clears it. */
  setBadgeCount(count: number | null): Promise<void> {
    return this.call("set_badge_count", { count: count ?? null });
  }
  /** A small image over the taskbar button; null clears it. */
  setOverlayIcon(icon: HostImage | null): Promise<void> {
    return this.call("set_overlay_icon", { rid: icon ? icon.rid : null });
  }
  /** Calls the handler with the new position every time the window moved. */
  onMoved(handler: (position: PhysicalPosition) => void): Promise<UnlistenFn> {
    return hostTransport().listen(WINDOW_MOVED_EVENT, (event) => {
      const position = PhysicalPositionSchema.safeParse(event.payload);
      if (position.success) handler(position.data);
    });
  }

  private call<T>(fn: string, args?: Record<string, unknown>): Promise<T> {
    return invokePlugin<T>("window", fn, args);
  }
}

export function getCurrentWindow(): HostWindow {
  return new HostWindow(hostTransport().windowLabel);
}

/** Every monitor of the desktop. */
export async function availableMonitors(): Promise<Monitor[]> {
  return z.array(MonitorSchema).parse(await invokePlugin("window", "available_monitors"));
}
