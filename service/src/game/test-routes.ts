// Test-mode routes of the game: a seeded home, a shifted game clock and a room's weather.
import { z } from "zod";
import { HttpError, notFound } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import type { Users } from "../store/users.ts";
import {
  FurnitureKind,
  OutfitId,
  RoomItem,
  StoryProgress,
  Weather,
} from "./game-schemas.ts";
import type { GameService } from "./game-service.ts";

export interface GameTestRoutesPorts {
  users: Users;
  /** The game: players' records, and the rooms, parties and arenas in memory. */
  game: GameService;
}

const homeSeed = z.object({
  username: z.string(),
  coins: z.int().optional(),
  inventory: z.partialRecord(FurnitureKind, z.int().min(0)).optional(),
  outfits: z.array(OutfitId).optional(),
  items: z.array(RoomItem).optional(),
  story: StoryProgress.optional(),
  settled: z.boolean().optional(),
  kitTaken: z.boolean().optional(),
  builder: z.boolean().optional(),
  visitsOpen: z.boolean().optional(),
});

export function addGameTestRoutes(router: Router, ctx: GameTestRoutesPorts): void {
  router.post("/test/game/home", async (req) => {
    const { username, ...fields } = await req.body(homeSeed);
    const account = ctx.users.byUsername(username);
    if (!account)
      throw new HttpError(
        400,
        "invalid_request",
        `Usuário ${username} não existe.`,
      );
    ctx.game.homes.change(account.id, (home) => Object.assign(home, fields));
    return { json: ctx.game.answer(account.id) };
  });

  router.post("/test/game/clock", async (req) => {
    const { shiftMs } = await req.body(z.object({ shiftMs: z.int() }));
    ctx.game.clock.shift = shiftMs;
    return { json: { now: ctx.game.clock.now() } };
  });

  router.post("/test/game/weather", async (req) => {
    const { ownerId, type } = await req.body(
      z.object({ ownerId: z.string(), type: Weather }),
    );
    const cats = ctx.game.setWeather(ownerId, type);
    if (cats === 0) throw notFound("Ninguém nessa sala.");
    return { json: { cats } };
  });

  router.post("/test/game/earn", () => {
    ctx.game.earnAll();
    return { json: { ok: true } };
  });
}
