import { describe, expect, it } from "vitest";
import { todayInSaoPaulo } from "../core/clock.ts";
import type { RoomItem } from "../core/records.ts";
import { stationView } from "./station-rules.ts";

const MIN = 60_000;
const now = Date.UTC(2026, 11, 16, 12);
const home = { known: ["toast" as const, "daisy" as const], supplies: {}, coins: 10 };
const pot = (job?: RoomItem["job"]): RoomItem => ({ id: "p1", kind: "pot", x: 1, y: 1, rot: 0, job });
const stove = (job?: RoomItem["job"]): RoomItem => ({ id: "s1", kind: "stove", x: 1, y: 1, rot: 0, job });
const growing = { craft: "daisy" as const, start: now - 10 * MIN, boost: 0 };
const ready = { craft: "daisy" as const, start: now - 241 * MIN, boost: 0 };
const labels = (v: ReturnType<typeof stationView>) =>
  v.entries.map((e) => (e.blocked ? `${e.label} [${e.blocked}]` : e.label));

describe("a station's menu", () => {
  const today = todayInSaoPaulo(now);
  it.each([
    ["own empty stove", stove(), true, ["Fazer Torrada"], ["4 receitas por descobrir"], null],
    ["someone's empty stove", stove(), false, [], ["Nada no fogo agora."], null],
    ["someone's empty pot", pot(), false, [], ["Nada plantado aqui."], null],
    [
      "own running stove",
      stove({ craft: "toast", start: now - MIN, boost: 0 }),
      true,
      [],
      ["No fogo. É só esperar."],
      "faltam 4 min",
    ],
    [
      "own ready stove",
      stove({ craft: "toast", start: now - 6 * MIN, boost: 0 }),
      true,
      ["Pegar o prato"],
      [],
      "ficou pronto!",
    ],
    [
      "own growing pot",
      pot(growing),
      true,
      ["Regar", "Comprar adubo [moedas insuficientes]"],
      [],
      "faltam 3,8 h",
    ],
    [
      "own growing pot watered today",
      pot({ ...growing, watered: today, fed: true }),
      true,
      ["Regar [já foi regada hoje]"],
      [],
      "faltam 3,8 h",
    ],
    ["a visitor at a growing pot", pot(growing), false, ["Regar"], [], "faltam 3,8 h"],
    [
      "a visitor at a ready pot",
      pot(ready),
      false,
      [],
      ["Esperando o dono vir pegar."],
      "pronta pra colher!",
    ],
    ["own ready pot", pot(ready), true, ["Colher"], [], "pronta pra colher!"],
  ] as const)("%s", (_, item, mine, entries, texts, status) => {
    const view = stationView(item, home, mine, now, today);
    expect(labels(view)).toEqual(entries);
    expect(view.texts).toEqual(texts);
    expect(view.job?.status ?? null).toBe(status);
  });

  it("an own pot with fertilizer offers it, and watering opens again when the São Paulo day turns at 03:00Z", () => {
    const before = Date.UTC(2026, 11, 17, 2, 59);
    const after = Date.UTC(2026, 11, 17, 3, 1);
    const item = pot({
      craft: "catnip",
      start: before - 10 * MIN,
      boost: 0,
      watered: todayInSaoPaulo(before),
    });
    const fed = { ...home, supplies: { fertilizer: 2 } };
    expect(labels(stationView(item, fed, true, before, todayInSaoPaulo(before)))).toEqual([
      "Regar [já foi regada hoje]",
      "Adubar",
    ]);
    const later = stationView(item, fed, true, after, todayInSaoPaulo(after));
    expect(labels(later)).toEqual(["Regar", "Adubar"]);
    expect(later.entries[1]!.detail).toBe("você tem 2");
  });

  it("buying fertilizer keeps the menu open; a harvest pays the recipe's coins", () => {
    const rich = { ...home, coins: 100 };
    expect(stationView(pot(growing), rich, true, now, "x").entries[1]).toMatchObject({
      label: "Comprar adubo",
      detail: "15 moedas",
      staysOpen: true,
      blocked: undefined,
    });
    expect(stationView(pot(ready), rich, true, now, "x").entries[0]!.detail).toBe("+28 moedas");
  });
});
