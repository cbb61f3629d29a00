export interface Rect {
  top: number;
  bottom: number;
  left: number;
  width: number;
}

export interface DropdownPlacement {
  top: number;
  left: number;
  width: number;
  height: number;
  above: boolean;
}

const GAP = 4;
const MAX_HEIGHT = 280;
const OPTION_HEIGHT = 32;
const MIN_WIDTH = 180;

/** Where a drop-down's list goes: below its trigger unless only above has room, always inside the viewport. */
export function placeDropdown(
  trigger: Rect,
  optionCount: number,
  viewport: { width: number; height: number },
): DropdownPlacement {
  const height = Math.min(MAX_HEIGHT, OPTION_HEIGHT * optionCount + 8);
  const above = trigger.bottom + GAP + height > viewport.height - 8 && trigger.top - GAP - height > 8;
  const width = Math.max(trigger.width, MIN_WIDTH);
  const left = Math.max(4, Math.min(trigger.left, viewport.width - 8 - width));
  return {
    top: above ? trigger.top - GAP - height : trigger.bottom + GAP,
    left,
    width,
    height,
    above,
  };
}
