import { useLayoutEffect, useRef, useState } from "react";
import { TILE_GAP, tileWidthFor } from "./tile-grid.ts";

/** The width of each tile for `count` tiles in the observed container. */
export function useTileGrid(count: number, gap = TILE_GAP) {
  const ref = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ w: 0, h: 0 });
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () =>
      setSize((held) =>
        held.w === el.clientWidth && held.h === el.clientHeight
          ? held
          : { w: el.clientWidth, h: el.clientHeight },
      );
    measure();
    if (typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return { ref, width: tileWidthFor(count, size.w, size.h, gap) };
}
