// How a drop shows on the rows: the accent line at a row's edge, and the ring of what it would go into.
import type { DragEvent } from "react";
import type { Indicator } from "./drop-rules.ts";

/** The handlers that make an element a drop target. */
export interface DropHandlers {
  onDragOver(event: DragEvent): void;
  onDrop(event: DragEvent): void;
}

export function lineClass(indicator: Indicator | null, id: string): string {
  if (!indicator || !("line" in indicator) || indicator.line !== id) return "";
  return indicator.edge === "before" ? "m2-drop-before" : "m2-drop-after";
}

export const intoClass = (indicator: Indicator | null, id: string) =>
  indicator && "into" in indicator && indicator.into === id
    ? "bg-[rgb(var(--accent-rgb)/10%)] ring-1 ring-accent"
    : "";
