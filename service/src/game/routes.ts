// The /game endpoints: each user changes only their own record; the staff's place endpoints need `builder`.
import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import type { Presence } from "../gateway/presence.ts";
import { forbidden, HttpError, notFound } from "../http/errors.ts";
import type { ApiRequest, Router } from "../http/router.ts";
import type { Friends } from "../store/friends.ts";
import type { Servers } from "../store/servers.ts";
import { userRecord, type Users } from "../store/users.ts";
import {
  BuyRequest,
  CraftStartRequest,
  KitRequest,
  LayoutRequest,
  LookRequest,
  PieceRequest,
  PlaceRequest,
  RoomRequest,
  SupplyRequest,
  ThemeRequest,
  VisitsRequest,
  WaterRequest,
  furnitureCatalog,
  gamePlaces,
  kindCounts,
  placeFor,
  validateRoomItems,
  type CabinEntry,
  type RoomsAnswer,
} from "./game-schemas.ts";
import * as rules from "./home-rules.ts";
import type { GameService } from "./game-service.ts";
import type { SavedHome } from "./homes.ts";

export interface GameRoutesPorts extends AuthenticatePorts {
  users: Users;
  servers: Servers;
  friends: Friends;
  presence: Presence;
}

export function addGameRoutes(
  router: Router,
  ctx: GameRoutesPorts,
  game: GameService,
): void {
  const now = () => game.clock.now();
  const user = (req: ApiRequest) => authenticate(ctx, req).account;

  /** Changes the caller's own record and answers it as a home. */
  const change = async (
    req: ApiRequest,
    apply: (home: SavedHome, userId: string) => void,
  ) => {
    const { id } = user(req);
    game.homes.change(id, (home) => apply(home, id));
    return { json: game.answer(id) };
  };

  router.get("/game/home", (req) => ({ json: game.answer(user(req).id) }));

  router.get("/game/rooms", (req) => {
    const me = user(req);
    const friends = new Set(
      ctx.friends.listsOf(me.id).friends.map((link) => link.user.id),
    );
    const others = new Set([...friends, ...ctx.servers.coMemberIds(me.id)]);
    others.delete(me.id);
    const rooms: CabinEntry[] = [];
    for (const userId of others) {
      const account = ctx.users.byId(userId);
      if (!account || !game.homes.has(userId)) continue;
      const home = game.homes.get(userId);
      if (!home.settled) continue;
      const record = userRecord(account);
      rooms.push({
        userId,
        name: record.name,
        image: record.image ?? null,
        online: ctx.presence.visible(userId).status !== "offline",
        headcount: game.headcount(userId),
        friend: friends.has(userId),
        layout: home.layout,
        items: home.items,
        theme: home.theme,
      });
    }
    // Cabins with cats first, then friends, then by name.
    rooms.sort(
      (a, b) =>
        b.headcount - a.headcount ||
        Number(b.friend) - Number(a.friend) ||
        a.name.localeCompare(b.name, "pt-BR"),
    );
    const answer: RoomsAnswer = {
      rooms,
      places: gamePlaces.map((place) => ({
        id: place.ownerId,
        headcount: game.headcount(place.ownerId),
      })),
    };
    return { json: answer };
  });

  router.put("/game/look", async (req) => {
    const { look } = await req.body(LookRequest);
    const answer = await change(req, (home, userId) =>
      rules.setLook(
        home,
        look,
        rules.ownedOutfits(home, game.isBuilder(userId)),
      ),
    );
    game.lookChanged(user(req).id, look);
    return answer;
  });

  router.post("/game/buy", async (req) => {
    const { kind } = await req.body(BuyRequest);
    return change(req, (home) => rules.buy(home, kind));
  });
  router.post("/game/daily", (req) =>
    change(req, (home) => rules.collectDaily(home, now())),
  );
  router.post("/game/loot", (req) =>
    change(req, (home) => rules.openLoot(home, now(), game.random)),
  );
  router.post("/game/layout/buy", async (req) => {
    const { layout } = await req.body(LayoutRequest);
    return change(req, (home) => rules.buyLayout(home, layout));
  });
  router.put("/game/layout", async (req) => {
    const { layout } = await req.body(LayoutRequest);
    const answer = await change(req, (home) => rules.useLayout(home, layout));
    game.itemsChanged(user(req).id);
    return answer;
  });
  router.put("/game/theme", async (req) => {
    const { theme } = await req.body(ThemeRequest);
    return change(req, (home) => rules.useTheme(home, theme));
  });
  router.post("/game/visits", async (req) => {
    const { open } = await req.body(VisitsRequest);
    return change(req, (home) => void (home.visitsOpen = open));
  });
  router.post("/game/settle", async (req) => {
    const { theme } = await req.body(ThemeRequest);
    return change(req, (home) => rules.settle(home, theme));
  });
  router.post("/game/kit", async (req) => {
    const { kind } = await req.body(KitRequest);
    return change(req, (home) => rules.takeKit(home, kind));
  });
  router.post("/game/craft/start", async (req) => {
    const { itemId, craft } = await req.body(CraftStartRequest);
    const me = user(req).id;
    const answer = await change(req, (home) => {
      const item = rules.startCraft(home, itemId, craft, now());
      game.acted(
        me,
        me,
        item,
        furnitureCatalog[item.kind].station === "pot" ? "plant" : "cook",
      );
    });
    game.itemsChanged(me);
    return answer;
  });
  router.post("/game/supply/buy", async (req) => {
    await req.body(SupplyRequest);
    return change(req, (home) => rules.buySupply(home));
  });
  router.post("/game/craft/fertilize", async (req) => {
    const { itemId } = await req.body(PieceRequest);
    const me = user(req).id;
    const answer = await change(req, (home) =>
      game.acted(me, me, rules.fertilize(home, itemId), "feed"),
    );
    game.itemsChanged(me);
    return answer;
  });
  router.post("/game/craft/collect", async (req) => {
    const { itemId } = await req.body(PieceRequest);
    const me = user(req).id;
    const result = game.homes.change(me, (home) =>
      rules.collectCraft(home, itemId, now()),
    );
    const act =
      furnitureCatalog[result.item.kind].station === "pot"
        ? "harvest"
        : "serve";
    game.acted(me, me, result.item, act);
    game.itemsChanged(me);
    return {
      json: {
        home: game.answer(me),
        coins: result.coins,
        learned: result.learned,
      },
    };
  });
  router.post("/game/craft/water", async (req) => {
    const { ownerId, itemId } = await req.body(WaterRequest);
    const me = user(req).id;
    // Another's pot only from inside that cabin.
    if (ownerId !== me && !game.isIn(me, ownerId)) throw forbidden();
    if (!game.homes.has(ownerId)) throw notFound("Cabana não encontrada.");
    const item = game.homes.change(ownerId, (home) =>
      rules.water(home, itemId, now()),
    );
    game.acted(ownerId, me, item, "water");
    game.itemsChanged(ownerId);
    return { json: { ok: true } };
  });
  router.put("/game/room", async (req) => {
    const { items } = await req.body(RoomRequest);
    const me = user(req).id;
    const answer = await change(req, (home) => rules.arrangeRoom(home, items));
    game.itemsChanged(me);
    return answer;
  });

  const builderPlace = (req: ApiRequest, ownerId: string) => {
    const me = user(req);
    if (!game.isBuilder(me.id)) throw forbidden();
    const place = placeFor(ownerId);
    if (!place) throw notFound("Lugar não encontrado.");
    return place;
  };
  router.put("/game/place", async (req) => {
    const { ownerId, items } = await req.body(PlaceRequest);
    const place = builderPlace(req, ownerId);
    const refusal = validateRoomItems(
      items,
      kindCounts(items),
      place.layout,
      true,
    );
    if (refusal)
      throw new HttpError(400, "invalid_room", rules.roomRefusalText[refusal]);
    game.homes.savePlace(ownerId, items);
    game.itemsChanged(ownerId);
    return { json: { ok: true } };
  });
  router.delete("/game/place/:ownerId", (req) => {
    const ownerId = req.params.ownerId!;
    builderPlace(req, ownerId);
    game.homes.resetPlace(ownerId);
    game.itemsChanged(ownerId);
    return { json: { ok: true } };
  });
}
