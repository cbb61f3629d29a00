import { describe, expect, it } from "vitest";
import { placeDropdown } from "./dropdown-placement.ts";

describe("drop-down placement", () => {
  const viewport = { width: 1000, height: 700 };
  const at = (top: number, left = 100, width = 120) => ({ top, bottom: top + 36, left, width });

  it("opens a five-option list upwards when its 168 px do not fit below", () => {
    const place = placeDropdown(at(560), 5, viewport);
    expect(place).toMatchObject({ above: true, height: 168, top: 560 - 4 - 168 });
  });

  it.each([
    ["room below", at(100), 5, { above: false, top: 140, height: 168 }],
    ["a long list with room below", at(120), 20, { above: false, top: 160, height: 280 }],
    ["the list is capped at 280 px", at(600), 40, { above: true, height: 280, top: 316 }],
  ])("%s", (_name, trigger, count, expected) => {
    expect(placeDropdown(trigger, count, viewport)).toMatchObject(expected);
  });

  it("stays 8 px from the right edge and 4 px from the left, at least 180 px wide", () => {
    expect(placeDropdown(at(100, 950, 40), 3, viewport)).toMatchObject({ left: 1000 - 8 - 180, width: 180 });
    expect(placeDropdown(at(100, -20, 300), 3, viewport)).toMatchObject({ left: 4, width: 300 });
  });
});
