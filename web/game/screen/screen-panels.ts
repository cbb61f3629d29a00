// Which panel is open: the side panels, the daily reward panel and what Escape closes, as changes of the snapshot.
import type { Panel, ScreenSnapshot } from "./screen-state.ts";

type PanelState = Pick<ScreenSnapshot, "panel" | "daily">;

/** The side panels, each with its frame's "Fechar". */
const sidePanel = (panel: Panel | null): boolean =>
  panel === "cat" || panel === "bag" || panel === "quests" || panel === "party";

/** The panels that fill the stage. */
const fillsStage = (panel: Panel | null): boolean =>
  panel === "shop" || panel === "explore" || panel === "news";

export function panelToggled(s: PanelState, panel: Panel): PanelState {
  const open = s.panel === panel ? null : panel;
  // the daily panel would cover the panel's top left
  return { panel: open, daily: open ? false : s.daily };
}

export function dailyToggled(s: PanelState): PanelState {
  const daily = !s.daily;
  return { daily, panel: daily && fillsStage(s.panel) ? null : s.panel };
}

/** Escape closes the daily panel, the dialogues, the side panels and those that fill the stage, and a piece's card. */
export function escaped(s: PanelState): Partial<PanelState> | null {
  if (s.daily) return { daily: false };
  if (s.panel === "stand" || s.panel === "inspect" || sidePanel(s.panel) || fillsStage(s.panel))
    return { panel: null };
  return null;
}
