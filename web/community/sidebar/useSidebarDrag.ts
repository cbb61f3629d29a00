// Dragging channels, categories and people in the sidebar: the drop is decided from the recorded drag item alone,
// never from the drag's data.
import { useState, type DragEvent } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import type { Server } from "../../core/records.ts";
import { useSessionActions } from "../../shell/session/SessionProvider.tsx";
import { pagePoint, pageRect } from "../../shell/ui/page-geometry.ts";
import {
  categoryOnCategory,
  channelOnChannel,
  edgeOf,
  indicatorFor,
  placementToSend,
  sameIndicator,
  type DragItem,
  type DropSpot,
  type Edge,
  type Indicator,
} from "./drop-rules.ts";
import type { DropHandlers } from "./drop-look.ts";

export interface SidebarDrag {
  drag: DragItem | null;
  indicator: Indicator | null;
  setIndicator(next: Indicator | null): void;
  endDrag(): void;
  dragFrom(item: DragItem, id: string): (event: DragEvent) => void;
  dropTarget(spot: DropSpot): DropHandlers;
}

export function useSidebarDrag(
  server: Server,
  myId: string,
  joinRoom: (roomId: string) => unknown,
): SidebarDrag {
  const actions = useSessionActions();
  const [drag, setDrag] = useState<DragItem | null>(null);
  const [indicator, setIndicatorState] = useState<Indicator | null>(null);

  // Replaced only when it really changes, so a drag moving inside one row renders nothing.
  const setIndicator = (next: Indicator | null) =>
    setIndicatorState((held) => (sameIndicator(held, next) ? held : next));
  const endDrag = () => {
    setDrag(null);
    setIndicator(null);
  };

  const dragFrom = (item: DragItem, id: string) => (event: DragEvent) => {
    event.stopPropagation();
    event.dataTransfer.effectAllowed = "move";
    event.dataTransfer.setData("text/plain", id);
    setDrag(item);
    setIndicator(null);
  };

  // A voice room's edge is its own button's: the people listed under it do not count.
  const shownAt = (event: DragEvent, item: DragItem, spot: DropSpot) => {
    const area = event.currentTarget as HTMLElement;
    const box = pageRect(area.querySelector("[data-drop-edge]") ?? area);
    const edge = edgeOf(pagePoint({ x: event.clientX, y: event.clientY }).y, box);
    return { edge, shown: indicatorFor(item, spot, edge) };
  };

  const place = (placement: ReturnType<typeof channelOnChannel>) => {
    const send = placementToSend(server, placement);
    if (send)
      actions
        .placeChannel(send.kind, send.id, send.categoryId, send.index)
        .catch(ignoreFailure("the session puts the old order back"));
  };

  const drop = (item: DragItem, spot: DropSpot, edge: Edge) => {
    if (item.type === "channel") {
      if (spot.type === "channel") place(channelOnChannel(server, item, spot, edge));
      else if (spot.type === "category")
        place({ kind: item.kind, id: item.id, categoryId: spot.id, index: 0 });
      else place({ kind: item.kind, id: item.id, categoryId: null, index: 0 });
    } else if (item.type === "category" && spot.type === "category") {
      const index = categoryOnCategory(server, item.id, spot.id, edge);
      if (index !== null)
        actions.placeCategory(item.id, index).catch(ignoreFailure("the session puts the old order back"));
    } else if (
      item.type === "user" &&
      spot.type === "channel" &&
      spot.kind === "voice" &&
      spot.id !== item.roomId
    ) {
      if (item.userId === myId) void joinRoom(spot.id);
      else
        actions
          .moderate(server.id, item.userId, "move", spot.id)
          .catch(ignoreFailure("the rooms show where the service says people are"));
    }
  };

  const dropTarget = (spot: DropSpot): DropHandlers => ({
    onDragOver: (event: DragEvent) => {
      const shown = drag && shownAt(event, drag, spot).shown;
      if (!shown) return;
      event.preventDefault();
      event.stopPropagation();
      event.dataTransfer.dropEffect = "move";
      setIndicator(shown);
    },
    onDrop: (event: DragEvent) => {
      const item = drag;
      endDrag();
      const landed = item && shownAt(event, item, spot);
      if (!item || !landed?.shown) return;
      event.preventDefault();
      event.stopPropagation();
      drop(item, spot, landed.edge);
    },
  });

  return { drag, indicator, setIndicator, endDrag, dragFrom, dropTarget };
}
