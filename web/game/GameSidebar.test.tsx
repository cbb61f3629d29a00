import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { GameHome } from "./core/records.ts";
import { homeRecord } from "./store/testing.ts";

let userId: string | null = "me";
vi.mock("../shell/session/SessionProvider.tsx", () => ({
  useSessionSlice: (_name: string, pick: (s: { user: { id: string } | null }) => unknown) =>
    pick({ user: userId ? { id: userId } : null }),
}));

let home: GameHome;
let calls: string[];
let holdHome: Promise<void> | null;
const cabin = (id: string, headcount: number) => ({
  userId: id,
  name: `Dona ${id}`,
  online: headcount > 0,
  headcount,
  friend: true,
  layout: "cozy",
  items: [],
});
let rooms: unknown[];

beforeEach(() => {
  vi.resetModules();
  userId = "me";
  calls = [];
  holdHome = null;
  rooms = [];
  home = homeRecord();
  vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
    const path = new URL(url).pathname;
    calls.push(`${init.method ?? "GET"} ${path}`);
    if (path === "/game/rooms") return Response.json({ rooms, places: [] });
    if (path === "/game/daily") home = { ...home, dailyReady: false, coins: home.coins + home.dailyCoins };
    if (path === "/game/loot")
      home = {
        ...home,
        lootReady: false,
        loot: [
          { kind: "coins", label: "+30 moedas" },
          { kind: "supply", label: "Adubo" },
        ],
      };
    if (holdHome) await holdHome;
    return Response.json(home);
  });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

async function mount() {
  const { GameSidebar } = await import("./GameSidebar.tsx");
  const { game } = await import("./store/game-store.ts");
  render(<GameSidebar />);
  return game;
}

describe("GameSidebar", () => {
  it("reads … until the home arrives, then the coins, and shows no button without a home", async () => {
    let release!: () => void;
    holdHome = new Promise((done) => (release = done));
    home = homeRecord({ dailyReady: true, lootReady: true });
    await mount();
    expect(screen.getByText("…")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /moedas de hoje/ })).toBeNull();
    expect(screen.queryByText("Abrir a caixa das 21h")).toBeNull();
    release();
    await screen.findByText("100 moedas");
  });

  it("collects the daily prize with its amount, and the opened box becomes the loot line", async () => {
    home = homeRecord({
      dailyReady: true,
      dailyCoins: 110,
      lootReady: true,
      loot: [{ kind: "coins", label: "velho" }],
    });
    await mount();
    fireEvent.click(await screen.findByRole("button", { name: "Pegar 110 moedas de hoje" }));
    await screen.findByText("210 moedas");
    expect(screen.queryByText("velho")).toBeNull();
    const box = screen.getByRole("button", { name: "Abrir a caixa das 21h" });
    expect(box.getAttribute("title")).toBe(
      "Rola de novo todo dia às 21h, com moedas, suprimentos e às vezes um móvel",
    );
    fireEvent.click(box);
    await screen.findByText("+30 moedas · Adubo");
    expect(screen.queryByRole("button", { name: "Abrir a caixa das 21h" })).toBeNull();
  });

  it.each([
    [true, true, true],
    [true, false, false],
    [false, true, false],
  ])("settled %s and kit taken %s: own cabin row %s", async (settled, kitTaken, shown) => {
    home = homeRecord({ settled, kitTaken });
    await mount();
    await screen.findByText("100 moedas");
    expect(screen.queryByRole("button", { name: "Minha cabana" }) !== null).toBe(shown);
  });

  it("lists cabins in order with their headcount, marks what is visited, and visits on a click", async () => {
    rooms = [cabin("b", 2), cabin("a", 0)];
    const game = await mount();
    await screen.findByText("Dona b");
    const rows = screen.getAllByRole("listitem").map((row) => row.textContent);
    expect(rows.map((row) => row?.replace(/^D[A-Z]/, ""))).toEqual(["Dona b2", "Dona a"]);
    expect(screen.getByRole("button", { name: "Praça" }).className).toContain("is-active");
    fireEvent.click(screen.getByRole("button", { name: /Dona a/ }));
    expect(game.get().visiting).toBe("a");
    expect(screen.getByRole("button", { name: /Dona a/ }).className).toContain("is-active");
    expect(screen.getByRole("button", { name: "Praça" }).className).not.toContain("is-active");
  });

  it("shows the empty text, and a window focus refreshes only the visit list", async () => {
    await mount();
    await screen.findByText("As cabanas dos seus amigos e de quem está nas suas comunidades aparecem aqui.");
    await waitFor(() => expect(calls.sort()).toEqual(["GET /game/home", "GET /game/rooms"]));
    calls = [];
    rooms = [cabin("c", 1)];
    act(() => void window.dispatchEvent(new Event("focus")));
    await screen.findByText("Dona c");
    expect(calls).toEqual(["GET /game/rooms"]);
  });

  it("loads nothing without a signed-in user", async () => {
    userId = null;
    await mount();
    act(() => void window.dispatchEvent(new Event("focus")));
    await Promise.resolve();
    expect(calls).toEqual([]);
  });
});
