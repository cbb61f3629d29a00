import { describe, expect, it, vi } from "vitest";
import { OutfitId, PowerId } from "../core/enums.ts";
import type { PowerSounds } from "./power.ts";
import { playPowerSound, powerBook, powers } from "./registry.ts";

describe("the powers' registry", () => {
  it("holds every power once, under its own id", () => {
    expect(Object.keys(powers).sort()).toEqual([...PowerId.options].sort());
    for (const [id, power] of Object.entries(powers)) expect(power.id).toBe(id);
  });

  it("gives no outfit two powers in one slot", () => {
    for (const outfit of OutfitId.options) {
      const slots = Object.values(powers).flatMap((power) => power.slots[outfit] ?? []);
      expect(new Set(slots).size, outfit).toBe(slots.length);
    }
  });

  it.each([
    [{ outfit: "shadow" }, ["wave"]],
    [{ outfit: "gerald" }, ["slash", "shield"]],
    [{ outfit: "monarch" }, ["shadows", "summon"]],
    [{ outfit: "umbra" }, ["shadows", "summon"]],
    [{ outfit: "bat" }, []],
    [{ outfit: "none" }, []],
    [{}, []],
    [null, []],
  ] as const)("an outfit's powers come in slot order: %j → %j", (look, expected) => {
    expect(powerBook.powersOf(look)).toEqual(expected);
  });

  it.each([
    ["wave", "powerSwingSound"],
    ["slash", "powerSwingSound"],
    ["summon", "summonSound"],
    ["shadows", "shadowsSound"],
    ["shield", "shieldSound"],
  ] as const)("%s sounds as %s, big for the own cast", (power, sound) => {
    const sounds: PowerSounds = {
      powerSwingSound: vi.fn(),
      summonSound: vi.fn(),
      shadowsSound: vi.fn(),
      shieldSound: vi.fn(),
    };
    playPowerSound(sounds, power, true);
    playPowerSound(sounds, undefined, false);
    for (const [name, played] of Object.entries(sounds))
      expect(played, name).toHaveBeenCalledTimes(name === sound ? 1 : 0);
    expect(sounds[sound]).toHaveBeenCalledWith(true);
  });
});
