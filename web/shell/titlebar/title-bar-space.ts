// How far down the program's own title bar reaches, for full-window layers that must leave it free: in the
// desktop program it holds the window's buttons.
import { pageRect } from "../ui/page-geometry.ts";

/** The title bar's lower edge in the page's own units; 0 where none is drawn. */
export function titleBarBottom(): number {
  const bar = document.querySelector(".m2-titlebar");
  if (!bar) return 0;
  const box = pageRect(bar);
  return box.height > 0 ? Math.max(0, box.bottom) : 0;
}
