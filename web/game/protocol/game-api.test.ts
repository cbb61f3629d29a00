import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../core/api-error.ts";
import { API_BASE } from "../../core/config.ts";
import { tokenStore } from "../../core/token-store.ts";
import { gameApi, gameRequest } from "./game-api.ts";
import { homeRecord } from "../store/testing.ts";

interface Sent {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | undefined;
}
let sent: Sent[];
let answer: () => Response | Promise<Response>;
const json = (value: unknown, status = 200) =>
  new Response(JSON.stringify(value), { status, headers: { "Content-Type": "application/json" } });

beforeEach(() => {
  localStorage.clear();
  sent = [];
  answer = () => json(homeRecord());
  vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
    sent.push({
      url,
      method: init.method ?? "GET",
      headers: (init.headers ?? {}) as Record<string, string>,
      body: init.body as string | undefined,
    });
    return answer();
  });
});
afterEach(() => vi.unstubAllGlobals());

const item = { id: "i1", kind: "rug", x: 2, y: 2, rot: 0 } as const;
const look = homeRecord().look;

describe("the game's calls", () => {
  // [call, method, path, body keys or null for no body]
  const calls: [() => Promise<unknown>, string, string, string[] | null][] = [
    [() => gameApi.home(), "GET", "/game/home", null],
    [() => gameApi.saveLook(look), "PUT", "/game/look", ["look"]],
    [() => gameApi.buy("sofa", 360), "POST", "/game/buy", ["kind", "price"]],
    [() => gameApi.collectDaily(), "POST", "/game/daily", null],
    [() => gameApi.openLoot(), "POST", "/game/loot", null],
    [() => gameApi.buyLayout("long"), "POST", "/game/layout/buy", ["layout"]],
    [() => gameApi.useLayout("long"), "PUT", "/game/layout", ["layout"]],
    [() => gameApi.useTheme("beach"), "PUT", "/game/theme", ["theme"]],
    [() => gameApi.setVisits(true), "POST", "/game/visits", ["open"]],
    [() => gameApi.settle("night"), "POST", "/game/settle", ["theme"]],
    [() => gameApi.takeKit("rug"), "POST", "/game/kit", ["kind"]],
    [() => gameApi.startCraft("i1", "toast"), "POST", "/game/craft/start", ["itemId", "craft"]],
    [() => gameApi.buySupply("fertilizer"), "POST", "/game/supply/buy", ["supply"]],
    [() => gameApi.fertilize("i1"), "POST", "/game/craft/fertilize", ["itemId"]],
    [() => gameApi.water("u2", "i1"), "POST", "/game/craft/water", ["ownerId", "itemId"]],
    [() => gameApi.saveRoom([item]), "PUT", "/game/room", ["items"]],
    [() => gameApi.savePlace("place:lobby", [item]), "PUT", "/game/place", ["ownerId", "items"]],
    [() => gameApi.resetPlace("place:lobby"), "DELETE", "/game/place/place%3Alobby", null],
  ];

  it.each(calls)(
    "%#: %s sends %s %s with exactly its body keys and a bearer token",
    async (call, method, path, keys) => {
      tokenStore.set("tok-1");
      await call();
      expect(sent).toHaveLength(1);
      const [request] = sent;
      expect(request.url).toBe(API_BASE + path);
      expect(request.method).toBe(method);
      expect(request.headers.Authorization).toBe("Bearer tok-1");
      if (keys === null) {
        expect(request.body).toBeUndefined();
        expect(request.headers["Content-Type"]).toBeUndefined();
      } else {
        expect(Object.keys(JSON.parse(request.body!)).sort()).toEqual([...keys].sort());
        expect(request.headers["Content-Type"]).toBe("application/json");
      }
    },
  );

  it("checks each answer with its schema: rooms, a collect result, and a home that fails", async () => {
    answer = () => json({ rooms: [], places: [{ id: "place:lobby", headcount: 2 }] });
    expect(await gameApi.rooms()).toEqual({ rooms: [], places: [{ id: "place:lobby", headcount: 2 }] });
    answer = () => json({ home: homeRecord(), coins: 8, learned: null });
    expect((await gameApi.collectCraft("i1")).coins).toBe(8);
    answer = () => json({ coins: "muitas" });
    await expect(gameApi.home()).rejects.not.toBeInstanceOf(ApiError);
    // The answers of watering and of the staff's place calls are not read.
    answer = () => json({ whatever: true });
    await expect(gameApi.water("u2", "i1")).resolves.toBeUndefined();
  });

  it("sends no Authorization header without a stored token", async () => {
    await gameApi.home();
    expect(sent[0].headers.Authorization).toBeUndefined();
  });
});

describe("gameRequest's errors", () => {
  const failure = async () => {
    try {
      await gameRequest("/game/home");
    } catch (error) {
      return error as ApiError;
    }
    throw new Error("no failure");
  };

  it.each([
    [
      "an error record",
      () => json({ error: { code: "no_coins", message: "Moedas insuficientes." } }, 409),
      409,
      "no_coins",
      "Moedas insuficientes.",
    ],
    [
      "a body that is not JSON",
      () => new Response("<html>", { status: 500 }),
      500,
      "http_500",
      "Algo deu errado.",
    ],
    // Unlike the general client, a top-level code is not read.
    [
      "a top-level code only",
      () => json({ code: "top", message: "Topo." }, 403),
      403,
      "http_403",
      "Algo deu errado.",
    ],
    [
      "no answer at all",
      () => Promise.reject(new TypeError("offline")),
      0,
      "network",
      "Servidor fora do ar. Tente de novo.",
    ],
  ])("%s", async (_name, reply, status, code, message) => {
    answer = reply as () => Response;
    const error = await failure();
    expect(error).toBeInstanceOf(ApiError);
    expect([error.status, error.code, error.message]).toEqual([status, code, message]);
  });

  it("answers null for a success whose body is not JSON", async () => {
    answer = () => new Response("", { status: 200 });
    expect(await gameRequest("/game/craft/water", "POST", {})).toBeNull();
  });
});
