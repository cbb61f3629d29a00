import { useLayoutEffect, useRef, useState } from "react";
import { TILE_GAP, tileWidthFor } from "./tile-grid.ts";

/** The box the tiles are laid out in: the container's own padding is not theirs. */
function contentSize(el: HTMLElement): { w: number; h: number } {
  const style = getComputedStyle(el);
  const px = (value: string) => parseFloat(value) || 0;
  return {
    w: el.clientWidth - px(style.paddingLeft) - px(style.paddingRight),
    h: el.clientHeight - px(style.paddingTop) - px(style.paddingBottom),
  };
}

/** The width of each tile for `count` tiles in the observed container. */
export function useTileGrid(count: number, gap = TILE_GAP) {
  const ref = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ w: 0, h: 0 });
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => {
      const next = contentSize(el);
      setSize((held) => (held.w === next.w && held.h === next.h ? held : next));
    };
    measure();
    if (typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return { ref, width: tileWidthFor(count, size.w, size.h, gap) };
}
