import { describe, expect, it } from "vitest";
import { menuPlacement } from "./menu-position.ts";

describe("menu placement", () => {
  const viewport = { width: 800, height: 600 };
  const size = { width: 200, height: 100 };
  it.each([
    ["in the middle", { x: 300, y: 200 }, { left: 300, top: 200 }],
    ["at the bottom-right corner: 8 px from the edges", { x: 799, y: 599 }, { left: 592, top: 492 }],
    ["past the top-left: 4 px", { x: -20, y: 1 }, { left: 4, top: 4 }],
  ])("%s", (_, at, placed) => {
    expect(menuPlacement(at, size, viewport)).toEqual(placed);
  });
});
