import { useEffect, useRef, useState, type CSSProperties, type RefObject } from "react";
import {
  clampPan,
  clickZoom,
  movedBeyondSlop,
  wheelZoom,
  ZOOM_RESET,
  type Box,
  type ZoomPan,
} from "./zoom-pan-math.ts";
import { pagePoint, pageRect } from "../../shell/ui/page-geometry.ts";

interface Drag {
  pointerId: number;
  startX: number;
  startY: number;
  from: ZoomPan;
  moved: boolean;
}

// The pan is a translation in the page's own units: the box and the pointer are taken in those.
const boxOf = (el: HTMLElement): Box => {
  const r = pageRect(el);
  return { left: r.left, top: r.top, width: r.width, height: r.height };
};
const pointerOf = (event: { clientX: number; clientY: number }) =>
  pagePoint({ x: event.clientX, y: event.clientY });

/** Zoom by click and wheel and pan by drag over the container; a drag's closing click does not zoom. */
export function useZoomPan(container: RefObject<HTMLElement | null>, enabled: boolean) {
  const [state, setState] = useState<ZoomPan>(ZOOM_RESET);
  const [dragging, setDragging] = useState(false);
  const drag = useRef<Drag | null>(null);
  const dragMoved = useRef(false);

  // Without a picture there is nothing to zoom: back to the start.
  const [wasEnabled, setWasEnabled] = useState(enabled);
  if (wasEnabled !== enabled) {
    setWasEnabled(enabled);
    if (!enabled) setState(ZOOM_RESET);
  }

  const reset = () => setState(ZOOM_RESET);

  /** Zooms in at a point as the window reports it (a pointer event's clientX and clientY). */
  const zoomAt = (cx: number, cy: number) => {
    const el = container.current;
    if (!enabled || !el) return;
    const at = pagePoint({ x: cx, y: cy });
    setState((s) => clickZoom(s, at.x, at.y, boxOf(el)));
  };

  /** True once after a drag that moved, so the click that ends it does not zoom. */
  const consumeDrag = () => {
    const moved = dragMoved.current;
    dragMoved.current = false;
    return moved;
  };

  // The wheel is taken without letting the page scroll, which a passive React listener cannot do.
  useEffect(() => {
    const el = container.current;
    if (!el || !enabled) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const at = pointerOf(event);
      setState((s) => wheelZoom(s, event.deltaY, at.x, at.y, boxOf(el)));
    };
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, [container, enabled]);

  const onPointerDown = (event: React.PointerEvent) => {
    if (event.button !== 0 || state.s <= 1) return;
    const at = pointerOf(event);
    drag.current = {
      pointerId: event.pointerId,
      startX: at.x,
      startY: at.y,
      from: state,
      moved: false,
    };
    dragMoved.current = false;
    (event.currentTarget as HTMLElement).setPointerCapture?.(event.pointerId);
    setDragging(true);
  };

  const onPointerMove = (event: React.PointerEvent) => {
    const d = drag.current;
    const el = container.current;
    if (!d || d.pointerId !== event.pointerId || !el) return;
    const at = pointerOf(event);
    const dx = at.x - d.startX;
    const dy = at.y - d.startY;
    if (movedBeyondSlop(dx, dy)) d.moved = true;
    setState(clampPan(d.from.s, d.from.x + dx, d.from.y + dy, boxOf(el)));
  };

  const onPointerUp = (event: React.PointerEvent) => {
    const d = drag.current;
    if (!d || d.pointerId !== event.pointerId) return;
    drag.current = null;
    dragMoved.current = d.moved;
    setDragging(false);
  };

  const style: CSSProperties = {
    transform: `translate(${state.x}px, ${state.y}px) scale(${state.s})`,
    transformOrigin: "center",
    transition: dragging ? "none" : "transform 90ms ease-out",
    cursor: dragging ? "grabbing" : state.s > 1 ? "grab" : undefined,
  };

  return {
    zoomed: state.s > 1,
    reset,
    zoomAt,
    consumeDrag,
    style,
    onPointerDown,
    onPointerMove,
    onPointerUp,
  };
}
