// The game's own HTTP helper and its twenty calls under /game. Unlike the general API client it reads only the
// body's `error` record, and it validates nothing itself: each call checks its answer with its schema.
import { ApiError, FALLBACK_ERROR_MESSAGE, networkError } from "../../core/api-error.ts";
import { API_BASE } from "../../core/config.ts";
import { tokenStore } from "../../core/token-store.ts";
import type { FurnitureKind, LayoutId, RecipeId, SupplyId, ThemeId } from "../core/enums.ts";
import { CraftCollectResult, GameHome, RoomsAnswer, type CatLook, type RoomItem } from "../core/records.ts";

export type GameMethod = "GET" | "POST" | "PUT" | "DELETE";

const textOf = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);

export async function gameRequest(
  path: string,
  method: GameMethod = "GET",
  body?: unknown,
): Promise<unknown> {
  const headers: Record<string, string> = {};
  if (body !== undefined) headers["Content-Type"] = "application/json";
  const token = tokenStore.get();
  if (token) headers.Authorization = `Bearer ${token}`;
  let response: Response;
  let raw: string;
  try {
    response = await fetch(API_BASE + path, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    raw = await response.text();
  } catch {
    throw networkError();
  }
  let parsed: unknown = null;
  try {
    parsed = JSON.parse(raw);
  } catch {
    parsed = null;
  }
  if (response.status < 200 || response.status > 299) {
    const error =
      typeof parsed === "object" && parsed !== null ? (parsed as { error?: unknown }).error : undefined;
    const record = (typeof error === "object" && error !== null ? error : {}) as {
      code?: unknown;
      message?: unknown;
    };
    throw new ApiError(
      response.status,
      textOf(record.code) ?? `http_${response.status}`,
      textOf(record.message) ?? FALLBACK_ERROR_MESSAGE,
    );
  }
  return parsed;
}

const home = async (path: string, method: GameMethod, body?: unknown): Promise<GameHome> =>
  GameHome.parse(await gameRequest(path, method, body));

const done = async (path: string, method: GameMethod, body?: unknown): Promise<void> => {
  await gameRequest(path, method, body);
};

/** Every /game endpoint, with its answer checked; a failed check throws the schema's error. */
export const gameApi = {
  home: () => home("/game/home", "GET"),
  rooms: async (): Promise<RoomsAnswer> => RoomsAnswer.parse(await gameRequest("/game/rooms")),
  saveLook: (look: CatLook) => home("/game/look", "PUT", { look }),
  buy: (kind: FurnitureKind, price: number) => home("/game/buy", "POST", { kind, price }),
  collectDaily: () => home("/game/daily", "POST"),
  openLoot: () => home("/game/loot", "POST"),
  buyLayout: (layout: LayoutId) => home("/game/layout/buy", "POST", { layout }),
  useLayout: (layout: LayoutId) => home("/game/layout", "PUT", { layout }),
  useTheme: (theme: ThemeId) => home("/game/theme", "PUT", { theme }),
  setVisits: (open: boolean) => home("/game/visits", "POST", { open }),
  settle: (theme: ThemeId) => home("/game/settle", "POST", { theme }),
  takeKit: (kind: FurnitureKind) => home("/game/kit", "POST", { kind }),
  startCraft: (itemId: string, craft: RecipeId) => home("/game/craft/start", "POST", { itemId, craft }),
  buySupply: (supply: SupplyId) => home("/game/supply/buy", "POST", { supply }),
  fertilize: (itemId: string) => home("/game/craft/fertilize", "POST", { itemId }),
  collectCraft: async (itemId: string): Promise<CraftCollectResult> =>
    CraftCollectResult.parse(await gameRequest("/game/craft/collect", "POST", { itemId })),
  water: (ownerId: string, itemId: string) => done("/game/craft/water", "POST", { ownerId, itemId }),
  saveRoom: (items: RoomItem[]) => home("/game/room", "PUT", { items }),
  savePlace: (ownerId: string, items: RoomItem[]) => done("/game/place", "PUT", { ownerId, items }),
  resetPlace: (ownerId: string) => done(`/game/place/${encodeURIComponent(ownerId)}`, "DELETE"),
};
export type GameApi = typeof gameApi;

/** The message a failed game call shows: the service's own, or the fallback for anything else. */
export const gameErrorText = (error: unknown): string =>
  error instanceof ApiError ? error.message : FALLBACK_ERROR_MESSAGE;
