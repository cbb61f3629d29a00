// The bodies of the game's endpoints, with the limits both the client and the local service hold them to.
import { z } from "zod";
import { text } from "../../core/text-length.ts";
import { FurnitureKind, LayoutId, RecipeId, SupplyId, ThemeId } from "../core/enums.ts";
import { CatLook, PieceId, ROOM_ITEMS_MAX, RoomItem } from "../core/records.ts";
import { starterKit } from "../core/catalogues.ts";

const ownerId = text(1, 64);
const items = z.array(RoomItem).max(ROOM_ITEMS_MAX);

export const LookRequest = z.object({ look: CatLook });
export const BuyRequest = z.object({ kind: FurnitureKind, price: z.int().optional() });
export const LayoutRequest = z.object({ layout: LayoutId });
export const ThemeRequest = z.object({ theme: ThemeId });
export const VisitsRequest = z.object({ open: z.boolean() });
export const KitRequest = z.object({
  kind: FurnitureKind.refine((kind) => starterKit.includes(kind), "not a starter kit kind"),
});
export const CraftStartRequest = z.object({ itemId: PieceId, craft: RecipeId });
export const SupplyRequest = z.object({ supply: SupplyId });
export const PieceRequest = z.object({ itemId: PieceId });
export const WaterRequest = z.object({ ownerId, itemId: PieceId });
export const RoomRequest = z.object({ items });
export const PlaceRequest = z.object({ ownerId, items });
