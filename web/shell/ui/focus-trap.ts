// A modal layer takes the focus when it opens, keeps Tab inside itself while it is the top layer, and gives the
// focus back to whatever held it before once it closes.
import { useEffect, useLayoutEffect, useState, type RefObject } from "react";

const TABBABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type='hidden'])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]",
  "[contenteditable='true']",
  "[contenteditable='']",
].join(",");

/** The elements Tab visits inside a container, in order; hidden ones are skipped where there is a layout. */
export function tabbablesIn(container: HTMLElement): HTMLElement[] {
  const laidOut = container.getClientRects().length > 0;
  return [...container.querySelectorAll<HTMLElement>(TABBABLE)].filter(
    (el) =>
      el.tabIndex >= 0 && !el.closest("[inert], [hidden]") && (!laidOut || el.getClientRects().length > 0),
  );
}

const layers: HTMLElement[] = [];

function onKey(event: KeyboardEvent): void {
  const layer = layers[layers.length - 1];
  if (event.key !== "Tab" || !layer || event.altKey || event.ctrlKey || event.metaKey) return;
  const order = tabbablesIn(layer);
  const focused = document.activeElement;
  const inside = focused instanceof Node && layer.contains(focused);
  const first = order[0];
  const last = order[order.length - 1];
  let next: HTMLElement | undefined;
  if (!first || !last) next = layer;
  else if (!inside || focused === layer) next = event.shiftKey ? last : first;
  else if (event.shiftKey && focused === first) next = last;
  else if (!event.shiftKey && focused === last) next = first;
  if (!next) return;
  event.preventDefault();
  next.focus();
}

/** Whether a modal layer holds the focus now: what opens behind it leaves the focus where it is. */
export const isModalLayerOpen = (): boolean => layers.length > 0;

const waitingForClose = new Set<() => void>();

// The layer closing now, still in the page while it is taken away: a focus left inside it is as good as lost.
let closing: HTMLElement | null = null;

/**
 * Calls `then` once, when the last modal layer has closed and given the focus back; the returned function
 * cancels the wait.
 */
export function whenModalLayersClose(then: () => void): () => void {
  const waiting = () => then();
  waitingForClose.add(waiting);
  return () => void waitingForClose.delete(waiting);
}

function pushLayer(layer: HTMLElement): () => void {
  if (layers.length === 0) window.addEventListener("keydown", onKey, true);
  layers.push(layer);
  return () => {
    const at = layers.indexOf(layer);
    if (at >= 0) layers.splice(at, 1);
    if (layers.length > 0) return;
    window.removeEventListener("keydown", onKey, true);
    const waiting = [...waitingForClose];
    waitingForClose.clear();
    closing = layer;
    try {
      for (const then of waiting) then();
    } finally {
      closing = null;
    }
  };
}

/** Whether the focus is nowhere a user put it: on the page's body, on an element that is gone or going. */
export function isFocusLost(): boolean {
  const now = document.activeElement;
  return now === null || now === document.body || !now.isConnected || closing?.contains(now) === true;
}

/**
 * Traps the focus in `container` while `active` holds. On opening, the focus moves to the element marked
 * `data-autofocus`, else the first one Tab reaches, else the container, unless something inside already took it;
 * on closing it goes back to the element that had it before, unless the user has moved it elsewhere meanwhile.
 */
export function useFocusTrap(container: RefObject<HTMLElement | null>, active = true): void {
  // Taken while rendering the opening, before anything inside the layer can move the focus.
  const [opener, setOpener] = useState<Element | null>(() => (active ? document.activeElement : null));
  const [wasActive, setWasActive] = useState(active);
  if (wasActive !== active) {
    setWasActive(active);
    setOpener(active ? document.activeElement : null);
  }

  useLayoutEffect(() => {
    const layer = container.current;
    if (!active || !layer) return;
    const popLayer = pushLayer(layer);
    const from = opener;
    return () => {
      const lost = isFocusLost() || layer.contains(document.activeElement);
      if (lost && from instanceof HTMLElement && from.isConnected) from.focus();
      // After the focus is given back: those waiting for the layers to close see where it landed.
      popLayer();
    };
  }, [active, container, opener]);

  useEffect(() => {
    const layer = container.current;
    if (!active || !layer || layer.contains(document.activeElement)) return;
    if (!layer.hasAttribute("tabindex")) layer.setAttribute("tabindex", "-1");
    const target = layer.querySelector<HTMLElement>("[data-autofocus]") ?? tabbablesIn(layer)[0] ?? layer;
    target.focus();
  }, [active, container]);
}
