// The small pictures of rooms in the cabin lists: the ground, the floor and every piece, as the room would look.
import type { LayoutId, ThemeId } from "../core/enums.ts";
import type { RoomItem } from "../core/records.ts";
import { PixelCanvas } from "../look/pixel-canvas.ts";
import { furnitureSprite, isFlatKind } from "./furniture-sprite.ts";
import { groundColour, roomFloor, snowOn } from "./floors.ts";
import { roomGeometry } from "./iso.ts";
import { pieceFrame, pieceJoins } from "./pieces.ts";

/** Thumbnails kept before the cache starts again. */
export const THUMBNAILS_MAX = 200;

const thumbnails = new Map<string, PixelCanvas>();
const empty = new Map<string, PixelCanvas>();

/** The ground and the floor of a room without pieces, for every thumbnail of it to start from. */
function emptyRoom(layout: LayoutId, snow: boolean, theme: ThemeId): PixelCanvas {
  const key = `${layout}|${snow ? 1 : 0}|${theme}`;
  let image = empty.get(key);
  if (!image) {
    const room = roomGeometry(layout);
    image = new PixelCanvas(room.width, room.height);
    image.rect(0, 0, room.width, room.height, groundColour(theme, snow));
    image.stamp(roomFloor(room, snow, theme), 0, 0);
    empty.set(key, image);
  }
  return image;
}

export function roomThumbnail(
  layout: LayoutId,
  items: readonly RoomItem[],
  festive: boolean,
  theme: ThemeId,
  now: number,
): PixelCanvas {
  const key = `${layout}|${festive ? 1 : 0}|${theme}|${JSON.stringify(items)}`;
  let image = thumbnails.get(key);
  if (image) return image;
  if (thumbnails.size >= THUMBNAILS_MAX) thumbnails.clear();
  const room = roomGeometry(layout);
  image = emptyRoom(layout, snowOn(festive, theme), theme).copy();
  const joins = pieceJoins(items);
  const stamp = (item: RoomItem) => {
    const sprite = furnitureSprite(item.kind, item.rot, pieceFrame(item, now), joins.get(item.id) ?? 0);
    const top = room.project(item.x, item.y);
    image!.stamp(sprite.image, top.x - sprite.anchorX, top.y - sprite.anchorY);
    if (sprite.front) image!.stamp(sprite.front, top.x - sprite.anchorX, top.y - sprite.anchorY);
  };
  items.filter((item) => isFlatKind(item.kind)).forEach(stamp);
  items
    .filter((item) => !isFlatKind(item.kind))
    .sort((a, b) => a.x + a.y - (b.x + b.y))
    .forEach(stamp);
  thumbnails.set(key, image);
  return image;
}

/** How many thumbnails are kept (tests). */
export const thumbnailCount = () => thumbnails.size;
