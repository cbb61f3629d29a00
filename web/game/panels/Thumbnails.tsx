// Small pictures of rooms: a layout in its box, a theme on its ground, a cabin or place as it looks.
import type { LayoutId, ThemeId } from "../core/enums.ts";
import type { RoomItem } from "../core/records.ts";
import { groundColour, snowOn } from "../render/floors.ts";
import { roomThumbnail } from "../render/thumbnail.ts";
import { ImageCanvas } from "../ui/PixelArt.tsx";

function Fitted({
  layout,
  items,
  festive,
  theme,
  height,
  width,
}: {
  layout: LayoutId;
  items: readonly RoomItem[];
  festive: boolean;
  theme: ThemeId;
  height: number;
  width?: number;
}) {
  const image = roomThumbnail(layout, items, festive, theme, 0);
  const scale = Math.min(height / image.height, width === undefined ? Infinity : width / image.width);
  return <ImageCanvas image={image} width={image.width * scale} height={image.height * scale} />;
}

/** An empty layout in a 112 × 72 box. */
export function LayoutThumb({ layout, festive }: { layout: LayoutId; festive: boolean }) {
  return (
    <div className="flex h-[72px] w-[112px] flex-none items-center justify-center overflow-hidden rounded-md bg-black/20">
      <Fitted layout={layout} items={[]} festive={festive} theme="cabin" height={72} width={112} />
    </div>
  );
}

/** The default layout in a theme, 92 px high on the theme's ground. */
export function ThemeThumb({ theme, festive }: { theme: ThemeId; festive: boolean }) {
  return (
    <div
      className="flex h-[92px] items-center justify-center overflow-hidden rounded-md"
      style={{ background: groundColour(theme, snowOn(festive, theme)) }}
    >
      <Fitted layout="cozy" items={[]} festive={festive} theme={theme} height={92} />
    </div>
  );
}

/** A room with its pieces, 134 px high on its theme's ground. */
export function RoomThumb({
  layout,
  items,
  theme,
  festive,
}: {
  layout: LayoutId;
  items: readonly RoomItem[];
  theme: ThemeId;
  festive: boolean;
}) {
  return (
    <div
      className="flex h-[134px] items-center justify-center overflow-hidden rounded-md"
      style={{ background: groundColour(theme, snowOn(festive, theme)) }}
    >
      <Fitted layout={layout} items={items} festive={festive} theme={theme} height={134} />
    </div>
  );
}
