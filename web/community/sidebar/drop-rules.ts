// Dragging in the channel list: what may be dragged, where it may land, and what a drop sends.
import { BOT_USER_ID, type ChannelKind, type Server, type TextChannel } from "../../core/records.ts";

export type DragItem =
  | { type: "channel"; kind: ChannelKind; id: string; categoryId: string | null }
  | { type: "category"; id: string }
  | { type: "user"; userId: string; roomId: string };

/** What the pointer is over. */
export type DropSpot =
  | { type: "channel"; kind: ChannelKind; id: string; categoryId: string | null }
  | { type: "category"; id: string }
  | { type: "zone" };

export type Edge = "before" | "after";

export const ZONE_ID = "zone";
export const categoryKey = (id: string) => `cat:${id}`;

export type Indicator = { line: string; edge: Edge } | { into: string };

export const sameIndicator = (a: Indicator | null, b: Indicator | null) =>
  a === b ||
  (!!a &&
    !!b &&
    ("line" in a ? "line" in b && a.line === b.line && a.edge === b.edge : "into" in b && a.into === b.into));

/** The indicator a drag shows over a spot, or null when the spot refuses it. */
export function indicatorFor(drag: DragItem, spot: DropSpot, edge: Edge): Indicator | null {
  switch (spot.type) {
    case "channel":
      if (drag.type === "channel") return drag.id === spot.id ? null : { line: spot.id, edge };
      if (drag.type === "user" && spot.kind === "voice" && drag.roomId !== spot.id) return { into: spot.id };
      return null;
    case "category":
      if (drag.type === "channel") return { into: categoryKey(spot.id) };
      if (drag.type === "category" && drag.id !== spot.id) return { line: categoryKey(spot.id), edge };
      return null;
    case "zone":
      return { into: ZONE_ID };
  }
}

const listOf = (server: Server, kind: ChannelKind): TextChannel[] =>
  kind === "text" ? server.textChannels : server.voiceRooms;

/** A group's channels of one kind, in the server's order. */
export const groupList = (server: Server, kind: ChannelKind, categoryId: string | null) =>
  listOf(server, kind).filter((c) => c.categoryId === categoryId);

export interface Placement {
  kind: ChannelKind;
  id: string;
  categoryId: string | null;
  index: number;
}

/** Where a channel dropped on a channel row goes: by the row when the kinds match, else at the kind's edge. */
export function channelOnChannel(
  server: Server,
  drag: Extract<DragItem, { type: "channel" }>,
  target: Extract<DropSpot, { type: "channel" }>,
  edge: Edge,
): Placement {
  const list = groupList(server, drag.kind, target.categoryId).filter((c) => c.id !== drag.id);
  let index: number;
  if (target.kind === drag.kind) {
    index = list.findIndex((c) => c.id === target.id) + (edge === "after" ? 1 : 0);
  } else index = drag.kind === "text" ? list.length : 0;
  return { kind: drag.kind, id: drag.id, categoryId: target.categoryId, index };
}

/** The placement to send, or null when the channel is already there. */
export function placementToSend(server: Server, placement: Placement): Placement | null {
  const here = groupList(server, placement.kind, placement.categoryId).findIndex(
    (c) => c.id === placement.id,
  );
  return here === placement.index ? null : placement;
}

/** The new index of a category dropped on another's header, or null when it stays where it is. */
export function categoryOnCategory(
  server: Server,
  dragId: string,
  targetId: string,
  edge: Edge,
): number | null {
  const rest = server.categories.filter((c) => c.id !== dragId);
  const at = rest.findIndex((c) => c.id === targetId);
  if (at < 0) return null;
  const index = at + (edge === "after" ? 1 : 0);
  return index === server.categories.findIndex((c) => c.id === dragId) ? null : index;
}

/** The bot never; oneself, or anyone for a moderator; and only where there is another room to go to. */
export function mayDragPerson(
  server: Server,
  personId: string,
  myId: string | null,
  mayModerate: boolean,
): boolean {
  return personId !== BOT_USER_ID && server.voiceRooms.length > 1 && (personId === myId || mayModerate);
}

/** The "Sem categoria" zone: while a channel from a category is dragged and no channel sits outside one. */
export function showsUncategorisedZone(server: Server, drag: DragItem | null): boolean {
  return (
    drag?.type === "channel" &&
    drag.categoryId !== null &&
    groupList(server, "text", null).length === 0 &&
    groupList(server, "voice", null).length === 0
  );
}

/** The edge of a row from the pointer and the row's own button. */
export const edgeOf = (pointerY: number, rect: { top: number; height: number }): Edge =>
  pointerY < rect.top + rect.height / 2 ? "before" : "after";
