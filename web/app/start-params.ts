// What the page's address asks of the main window at start; read once.

export function gameAtStart(search: string): { open: boolean; visit: string | null } {
  try {
    const params = new URLSearchParams(search);
    if (!params.has("jogo")) return { open: false, visit: null };
    return { open: true, visit: params.get("jogo") || null };
  } catch {
    return { open: false, visit: null };
  }
}

const atStart = gameAtStart(typeof location === "undefined" ? "" : location.search);

/** The address has the `jogo` parameter: the main layout opens on the game tab. */
export const openGameAtStart = atStart.open;
/** Its value, handed to the game's visit; none when empty. */
export const gameVisitAtStart = atStart.visit;
