import { describe, expect, it } from "vitest";
import type { RoomItem } from "../core/records.ts";
import { validateRoomItems } from "../core/rules.ts";
import { homeRecord } from "../store/testing.ts";
import { decorateClick, PLACE_REFUSED, powerOfSlot, RoomKeys, type DecorSelection } from "./room-input.ts";

const sofa: RoomItem = { id: "s", kind: "sofa", x: 4, y: 4, rot: 0 };
const rug: RoomItem = { id: "r", kind: "rugblue", x: 5, y: 5, rot: 0 };
const lamp: RoomItem = { id: "l", kind: "lamp", x: 5, y: 5, rot: 0 };

function click(
  selection: DecorSelection,
  x: number,
  y: number,
  items: RoomItem[],
  now = 0,
  inventory = { sofa: 2, rugblue: 1, lamp: 1 },
) {
  const home = homeRecord({ items, inventory });
  return decorateClick(selection, x, y, {
    items,
    home,
    now,
    random: () => 0,
    validate: (next) => validateRoomItems(next, home.inventory, "cozy") === null,
  });
}

describe("decorating clicks", () => {
  it.each([
    ["nothing selected: a click on a piece selects it", null, 4, 4, [sofa], { id: "s" }, null, undefined],
    ["nothing selected: a click on bare floor selects nothing", null, 2, 2, [sofa], null, null, undefined],
    [
      "a click on a tile picks the piece that is not flat",
      null,
      5,
      5,
      [rug, lamp],
      { id: "l" },
      null,
      undefined,
    ],
    ["the selected piece clicked again is let go", { id: "s" }, 4, 4, [sofa], null, null, undefined],
    ["the selected piece moves where it may", { id: "s" }, 3, 3, [sofa], { id: "s" }, [3, 3], undefined],
    [
      "onto the door row, with no piece there, it is refused",
      { id: "s" },
      1,
      6,
      [sofa],
      { id: "s" },
      null,
      PLACE_REFUSED,
    ],
    [
      "onto another piece it selects that one instead",
      { id: "s" },
      5,
      5,
      [sofa, lamp],
      { id: "l" },
      null,
      undefined,
    ],
  ] as const)("%s", (_, selection, x, y, items, next, moved, notice) => {
    const outcome = click(selection, x, y, [...items]);
    expect(outcome.selection).toEqual(next);
    expect(outcome.notice).toBe(notice);
    if (moved) expect(outcome.save!.find((i) => i.id === "s")).toMatchObject({ x: moved[0], y: moved[1] });
    else expect(outcome.save).toBeUndefined();
  });

  it("placing the last stored copy ends the placing; the next click then selects", () => {
    const first = click({ kind: "sofa" }, 2, 2, []);
    expect(first.selection).toEqual({ kind: "sofa" });
    const placed = first.save!;
    expect(placed[0]).toMatchObject({ kind: "sofa", x: 2, y: 2, rot: 0, id: "i00000" });
    const second = click({ kind: "sofa" }, 3, 2, placed, 36);
    expect(second.selection).toBeNull();
    const third = click(second.selection, 3, 2, second.save!);
    expect(third.selection).toEqual({ id: second.save![1].id });
  });

  it("without editable pieces a click does nothing", () => {
    expect(
      decorateClick({ kind: "sofa" }, 2, 2, { items: null, home: null, now: 0, validate: () => true }),
    ).toEqual({ selection: { kind: "sofa" } });
  });
});

describe("keys", () => {
  const key = (k: string, over: Partial<KeyboardEventInit & { target: EventTarget | null }> = {}) => ({
    key: k,
    repeat: false,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    target: null,
    ...over,
  });

  it("held keys sum to a direction; repeats, Ctrl and typing are ignored", () => {
    const keys = new RoomKeys();
    expect(keys.down(key("w"))).toEqual({ kind: "steer", x: 0, y: -1 });
    expect(keys.down(key("d"))).toEqual({ kind: "steer", x: 1, y: -1 });
    expect(keys.down(key("d", { repeat: true }))).toBeNull();
    expect(keys.down(key("ArrowUp"))).toEqual({ kind: "steer", x: 1, y: -1 });
    expect(keys.up(key("w"))).toEqual({ kind: "steer", x: 1, y: -1 });
    expect(keys.up(key("ArrowUp"))).toEqual({ kind: "steer", x: 1, y: 0 });
    expect(keys.down(key("s", { ctrlKey: true }))).toBeNull();
    const input = document.createElement("input");
    expect(keys.down(key("w", { target: input }))).toBeNull();
    expect(keys.down(key("e", { repeat: true }))).toBeNull();
    expect(keys.release()).toEqual({ kind: "steer", x: 0, y: 0 });
  });

  it("a digit casts only slots 1 to 4 that the outfit fills", () => {
    const powers = ["shadows", "summon"];
    expect([1, 2, 3, 5].map((slot) => powerOfSlot(powers, slot))).toEqual(["shadows", "summon", null, null]);
    expect(new RoomKeys().down(key("5"))).toEqual({ kind: "power", slot: 5 });
  });
});
