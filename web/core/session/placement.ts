// Dragging a channel or category to a new place, applied at once and sent afterwards.
import type { Category, ChannelKind, Server, TextChannel } from "../records.ts";

const listKey = (kind: ChannelKind) => (kind === "text" ? "textChannels" : "voiceRooms");
const bounded = (index: number, count: number) => Math.max(0, Math.min(Math.trunc(index) || 0, count));

/** The server holding the channel in the list of that kind. */
export const serverOfChannel = (servers: readonly Server[], kind: ChannelKind, channelId: string) =>
  servers.find((s) => s[listKey(kind)].some((c) => c.id === channelId));

/** The channel moves into the category at the index; the category's channels are numbered again from 0. */
export function placeChannelIn(
  server: Server,
  kind: ChannelKind,
  channelId: string,
  categoryId: string | null,
  index: number,
): Server {
  const list = server[listKey(kind)];
  const moving = list.find((c) => c.id === channelId);
  if (!moving) return server;
  const rest = list.filter((c) => c.id !== channelId);
  const outside = rest.filter((c) => c.categoryId !== categoryId);
  const inside: TextChannel[] = rest.filter((c) => c.categoryId === categoryId);
  inside.splice(bounded(index, inside.length), 0, { ...moving, categoryId });
  const renumbered = inside.map((c, position) => ({ ...c, position }));
  return { ...server, [listKey(kind)]: [...outside, ...renumbered] };
}

export function placeCategoryIn(server: Server, categoryId: string, index: number): Server {
  const moving = server.categories.find((c) => c.id === categoryId);
  if (!moving) return server;
  const rest: Category[] = server.categories.filter((c) => c.id !== categoryId);
  rest.splice(bounded(index, rest.length), 0, moving);
  return { ...server, categories: rest.map((c, position) => ({ ...c, position })) };
}

type PlacedList = "textChannels" | "voiceRooms" | "categories";

/**
 * Takes back a refused move and nothing else: the list goes back to how it was only while it is still the one the
 * move made. A list that changed since (the service sent the server again) is the service's picture, which never
 * had the move, and stays.
 */
export function undoPlacement(current: Server, before: Server, placed: Server, list: PlacedList): Server {
  return current[list] === placed[list] ? { ...current, [list]: before[list] } : current;
}

export const placedListOf = (kind: ChannelKind): PlacedList => listKey(kind);
