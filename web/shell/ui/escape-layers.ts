// Escape closes one layer: the one opened last of those open (a dialog over the switcher, the switcher over the
// style chooser). The key is taken on the window before any view sees it, so nothing underneath reacts as well.
import { useEffect, useRef } from "react";

type Close = () => void;

const open: { close: Close }[] = [];

function onKey(event: KeyboardEvent): void {
  if (event.key !== "Escape" || open.length === 0) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  open[open.length - 1]!.close();
}

/** Opens a layer that Escape closes while it is the last one opened; the returned function takes it away. */
export function openEscapeLayer(close: Close): () => void {
  const layer = { close };
  if (open.length === 0) window.addEventListener("keydown", onKey, true);
  open.push(layer);
  return () => {
    const at = open.indexOf(layer);
    if (at < 0) return;
    open.splice(at, 1);
    if (open.length === 0) window.removeEventListener("keydown", onKey, true);
  };
}

/** A layer for as long as `active` holds; `close` is read when Escape comes, so it may change freely. */
export function useEscapeLayer(active: boolean, close: Close): void {
  const latest = useRef(close);
  useEffect(() => {
    latest.current = close;
  });
  useEffect(() => (active ? openEscapeLayer(() => latest.current()) : undefined), [active]);
}
