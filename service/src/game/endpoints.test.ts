import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { Access } from "../schemas.ts";
import { TestService } from "../testing/harness.ts";
import {
  CraftCollectResult,
  GameHome,
  OutfitId,
  RoomsAnswer,
  furnitureCatalog,
} from "./game-schemas.ts";

let service: TestService;
beforeEach(async () => {
  service = await TestService.start();
});
afterEach(() => service.close());

const HOUR = 3_600_000;

async function player(name = "ana", seed: Record<string, unknown> = {}) {
  const user = service.quickUsers(name)[name];
  if (Object.keys(seed).length)
    await service.request("POST", "/test/game/home", {
      body: { username: name, ...seed },
    });
  const call = (method: string, path: string, body?: unknown) =>
    service.request(method, path, {
      token: user.token,
      ...(body === undefined ? {} : { body }),
    });
  const home = async (method: string, path: string, body?: unknown) => {
    const reply = await call(method, path, body);
    if (reply.status !== 200)
      throw new Error(
        `${method} ${path}: ${reply.status} ${JSON.stringify(reply.json)}`,
      );
    return GameHome.parse(reply.json);
  };
  return { ...user, call, home };
}

const messageOf = (reply: { json: unknown }) =>
  (reply.json as { error: { message: string } }).error.message;

describe("the /game endpoints", () => {
  it("opens the game to every account and starts a new player unsettled, with the daily prize and the box ready", async () => {
    const ana = await player();
    expect(Access.parse((await ana.call("GET", "/me/access")).json).game).toBe(
      true,
    );
    const home = await ana.home("GET", "/game/home");
    expect(home).toMatchObject({
      settled: false,
      kitTaken: false,
      dailyReady: true,
      dailyCoins: 50,
      lootReady: true,
      loot: [],
    });
    expect((await ana.call("GET", "/game/home", undefined)).status).toBe(200);
    expect((await service.request("GET", "/game/home")).status).toBe(401);
  });

  it("prices from its own catalogue, whatever price the client sends, and refuses what the coins cannot pay", async () => {
    const ana = await player("ana", { coins: 400 });
    const home = await ana.home("POST", "/game/buy", {
      kind: "sofa",
      price: 1,
    });
    expect(home.coins).toBe(400 - furnitureCatalog.sofa.price);
    expect(home.inventory.sofa).toBe(1);
    const refused = await ana.call("POST", "/game/buy", {
      kind: "tv",
      price: 1,
    });
    expect([refused.status, messageOf(refused)]).toEqual([
      409,
      "Moedas insuficientes.",
    ]);
    expect(
      (await ana.call("POST", "/game/buy", { kind: "fountain" })).status,
    ).toBe(409);
  });

  it("settles once, gives the starter kit once, and only a kit kind", async () => {
    const ana = await player();
    expect((await ana.call("POST", "/game/kit", { kind: "sofa" })).status).toBe(
      400,
    );
    expect(
      (await ana.home("POST", "/game/kit", { kind: "lamp" })).inventory.lamp,
    ).toBe(1);
    expect((await ana.call("POST", "/game/kit", { kind: "rug" })).status).toBe(
      409,
    );
    expect(
      await ana.home("POST", "/game/settle", { theme: "night" }),
    ).toMatchObject({
      settled: true,
      theme: "night",
    });
    expect(
      (await ana.call("POST", "/game/settle", { theme: "beach" })).status,
    ).toBe(409);
  });

  it("keeps a streak of daily prizes across São Paulo days and refuses a second one the same day", async () => {
    const ana = await player("ana", { coins: 0 });
    expect((await ana.home("POST", "/game/daily")).coins).toBe(50);
    expect((await ana.call("POST", "/game/daily")).status).toBe(409);
    await service.request("POST", "/test/game/clock", {
      body: { shiftMs: 24 * HOUR },
    });
    const next = await ana.home("GET", "/game/home");
    expect([next.dailyReady, next.dailyCoins, next.streak]).toEqual([
      true,
      60,
      1,
    ]);
    expect((await ana.home("POST", "/game/daily")).coins).toBe(110);
  });

  it("after a missed day answers the streak the prize pays: day 1 with day 1's coins", async () => {
    const ana = await player("ana", { coins: 0 });
    for (const day of [0, 1, 2]) {
      await service.request("POST", "/test/game/clock", {
        body: { shiftMs: day * 24 * HOUR },
      });
      await ana.home("POST", "/game/daily");
    }
    // two days later the streak of three is broken
    await service.request("POST", "/test/game/clock", {
      body: { shiftMs: 4 * 24 * HOUR },
    });
    const broken = await ana.home("GET", "/game/home");
    expect([broken.dailyReady, broken.streak, broken.dailyCoins]).toEqual([
      true,
      0,
      50,
    ]);
    const collected = await ana.home("POST", "/game/daily");
    expect([collected.dailyReady, collected.streak]).toEqual([false, 1]);
    expect(collected.coins).toBe(50 + 60 + 70 + 50);
  });

  it("opens the box once per 21:00 reroll; the loot line stays until the reroll", async () => {
    const ana = await player();
    const opened = await ana.home("POST", "/game/loot");
    expect(opened.lootReady).toBe(false);
    expect(opened.loot[0]?.kind).toBe("coins");
    expect((await ana.call("POST", "/game/loot")).status).toBe(409);
    await service.request("POST", "/test/game/clock", {
      body: { shiftMs: 24 * HOUR },
    });
    expect(await ana.home("GET", "/game/home")).toMatchObject({
      lootReady: true,
      loot: [],
    });
  });

  it("refuses a look whose outfit is not owned, and takes a form of an owned outfit", async () => {
    const ana = await player("ana", { outfits: ["none", "monarch"] });
    const look = { fur: "black", pattern: "solid", eyes: "blue", hat: "none" };
    expect(
      (
        await ana.call("PUT", "/game/look", {
          look: { ...look, outfit: "bat" },
        })
      ).status,
    ).toBe(409);
    expect(
      (
        await ana.home("PUT", "/game/look", {
          look: { ...look, outfit: "umbra" },
        })
      ).look.outfit,
    ).toBe("umbra");
  });

  it("gives staff the team's outfits, so they can wear a powered one, and nobody else", async () => {
    const look = { fur: "black", pattern: "solid", eyes: "blue", hat: "none" };
    const staff = await player("ana", { builder: true });
    const other = await player("rui");
    expect((await staff.home("GET", "/game/home")).outfits).toEqual(
      OutfitId.options,
    );
    expect((await other.home("GET", "/game/home")).outfits).toEqual(["none"]);
    expect(
      (
        await staff.home("PUT", "/game/look", {
          look: { ...look, outfit: "monarch" },
        })
      ).look.outfit,
    ).toBe("monarch");
    const refused = await other.call("PUT", "/game/look", {
      look: { ...look, outfit: "gerald" },
    });
    expect([refused.status, messageOf(refused)]).toEqual([
      409,
      "Você não tem esse traje.",
    ]);
  });

  it("saves a room only with owned pieces in legal places, and keeps jobs from the service's copy", async () => {
    const ana = await player("ana", {
      inventory: { stove: 1, rug: 2 },
      coins: 0,
    });
    const stove = { id: "istove", kind: "stove", x: 4, y: 4, rot: 0 };
    await ana.home("PUT", "/game/room", { items: [stove] });
    const started = await ana.home("POST", "/game/craft/start", {
      itemId: "istove",
      craft: "toast",
    });
    expect(started.items[0]?.job?.craft).toBe("toast");
    // A job sent by the client is not taken; the running one stays.
    const moved = await ana.home("PUT", "/game/room", {
      items: [
        {
          ...stove,
          x: 5,
          job: { craft: "feast", start: 0, boost: 99_999_999 },
        },
      ],
    });
    expect(moved.items[0]?.job).toMatchObject({ craft: "toast", boost: 0 });
    for (const items of [
      [stove, { ...stove, id: "other" }],
      [{ ...stove, x: 40 }],
      [{ id: "i1", kind: "sofa", x: 2, y: 2, rot: 0 }],
      [
        { id: "i1", kind: "rug", x: 0, y: 6, rot: 0 },
        { id: "i2", kind: "rug", x: 0, y: 6, rot: 0 },
      ],
    ]) {
      expect(
        (await ana.call("PUT", "/game/room", { items })).status,
        JSON.stringify(items),
      ).toBe(400);
    }
    expect(
      (await ana.call("PUT", "/game/room", { items: Array(241).fill(stove) }))
        .status,
    ).toBe(400);
    expect(
      (await ana.call("POST", "/game/craft/collect", { itemId: "istove" }))
        .status,
    ).toBe(409);
    await service.request("POST", "/test/game/clock", {
      body: { shiftMs: 6 * 60_000 },
    });
    const collected = CraftCollectResult.parse(
      (await ana.call("POST", "/game/craft/collect", { itemId: "istove" }))
        .json,
    );
    expect(collected).toMatchObject({
      coins: 8,
      learned: "soup",
      home: { coins: 8 },
    });
  });

  it("waters a pot once a day, and another's pot only from inside that cabin", async () => {
    const ana = await player("ana", { inventory: { pot: 1 } });
    const bia = await player("bia");
    await ana.home("PUT", "/game/room", {
      items: [{ id: "ipot", kind: "pot", x: 3, y: 3, rot: 0 }],
    });
    await ana.home("POST", "/game/craft/start", {
      itemId: "ipot",
      craft: "daisy",
    });
    expect(
      (
        await bia.call("POST", "/game/craft/water", {
          ownerId: ana.userId,
          itemId: "ipot",
        })
      ).status,
    ).toBe(403);
    expect(
      (
        await ana.call("POST", "/game/craft/water", {
          ownerId: ana.userId,
          itemId: "ipot",
        })
      ).status,
    ).toBe(200);
    expect(
      (
        await ana.call("POST", "/game/craft/water", {
          ownerId: ana.userId,
          itemId: "ipot",
        })
      ).status,
    ).toBe(409);
    const pot = (await ana.home("GET", "/game/home")).items[0]!;
    expect(pot.job?.boost).toBe(24 * 60_000);
  });

  it("lets only a builder change a public place, validated, and reset it", async () => {
    const ana = await player();
    const staff = await player("staff", { builder: true });
    const items = [{ id: "p0", kind: "fountain", x: 6, y: 6, rot: 0 }];
    expect(
      (await ana.call("PUT", "/game/place", { ownerId: "place:lobby", items }))
        .status,
    ).toBe(403);
    expect((await ana.call("DELETE", "/game/place/place%3Alobby")).status).toBe(
      403,
    );
    expect(
      (await staff.call("PUT", "/game/place", { ownerId: ana.userId, items }))
        .status,
    ).toBe(404);
    expect(
      (
        await staff.call("PUT", "/game/place", {
          ownerId: "place:lobby",
          items: [...items, items[0]],
        })
      ).status,
    ).toBe(400);
    expect(
      (
        await staff.call("PUT", "/game/place", {
          ownerId: "place:lobby",
          items,
        })
      ).status,
    ).toBe(200);
    expect(
      (await staff.call("DELETE", "/game/place/place%3Alobby")).status,
    ).toBe(200);
  });

  it("makes builders of the staff, named in the settings or marked in the store, and of nobody else", async () => {
    await service.close();
    service = await TestService.start({ staff: ["chefe"] });
    const named = await player("chefe");
    const marked = await player("dani");
    const ana = await player("ana");
    service.running.context.db
      .prepare("UPDATE users SET staff = 1 WHERE id = ?")
      .run(marked.userId);
    const items = [{ id: "p0", kind: "fountain", x: 6, y: 6, rot: 0 }];
    for (const [who, builder] of [
      [named, true],
      [marked, true],
      [ana, false],
    ] as const) {
      expect((await who.home("GET", "/game/home")).builder).toBe(builder);
      const put = await who.call("PUT", "/game/place", {
        ownerId: "place:lobby",
        items,
      });
      const reset = await who.call("DELETE", "/game/place/place%3Alobby");
      expect([put.status, reset.status]).toEqual(
        builder ? [200, 200] : [403, 403],
      );
    }
  });

  it("lists the settled cabins of friends and co-members, and the headcount of each place", async () => {
    const ana = await player();
    await player("bia", { settled: true, kitTaken: true });
    await player("caio", { settled: false });
    await player("duda", { settled: true });
    await service.seedServer("ana", ["bia", "caio"]);
    const rooms = RoomsAnswer.parse(
      (await ana.call("GET", "/game/rooms")).json,
    );
    expect(rooms.rooms.map((room) => room.name)).toEqual(["bia"]);
    expect(rooms.places.map((place) => place.id)).toContain("place:lobby");
  });
});
