import { describe, expect, it } from "vitest";
import type { ChannelKind, Server } from "../../core/records.ts";
import { BOT_USER_ID } from "../../core/records.ts";
import { server } from "../../core/session/session-fakes.ts";
import {
  categoryOnCategory,
  channelOnChannel,
  indicatorFor,
  mayDragPerson,
  placementToSend,
  showsUncategorisedZone,
  type DragItem,
  type DropSpot,
} from "./drop-rules.ts";

const ch = (id: string, categoryId: string | null, position: number) => ({
  id,
  serverId: "s",
  name: id,
  position,
  categoryId,
});

// Texts a..d and rooms v1, v2 outside any category; category k holds text k1, k2 and room kv; category j is empty.
const fixture: Server = server("s", {
  categories: [
    { id: "k", serverId: "s", name: "K", position: 0 },
    { id: "j", serverId: "s", name: "J", position: 1 },
    { id: "m", serverId: "s", name: "M", position: 2 },
  ],
  textChannels: [
    ch("a", null, 0),
    ch("b", null, 1),
    ch("c", null, 2),
    ch("d", null, 3),
    ch("k1", "k", 0),
    ch("k2", "k", 1),
  ],
  voiceRooms: [ch("v1", null, 0), ch("v2", null, 1), ch("kv", "k", 0)],
});

const channel = (kind: ChannelKind, id: string, categoryId: string | null) =>
  ({ type: "channel", kind, id, categoryId }) as const;

/** What a drop of a channel on a channel row sends, or null. */
const sendFor = (
  drag: ReturnType<typeof channel>,
  target: ReturnType<typeof channel>,
  edge: "before" | "after",
) => placementToSend(fixture, channelOnChannel(fixture, drag, target, edge));

describe("dropping channels", () => {
  it.each([
    ["b on the upper half of c: already there", "b", "c", "before", null],
    ["b on the lower half of c", "b", "c", "after", 2],
    ["d on the upper half of a", "d", "a", "before", 0],
    ["a on the lower half of d", "a", "d", "after", 3],
  ] as const)("%s", (_, dragged, target, edge, index) => {
    const sent = sendFor(channel("text", dragged, null), channel("text", target, null), edge);
    expect(sent && sent.index).toBe(index);
  });

  it("a text on a room of another group goes last among that group's texts; a room on a text goes first among its rooms", () => {
    expect(sendFor(channel("text", "a", null), channel("voice", "kv", "k"), "before")).toEqual({
      kind: "text",
      id: "a",
      categoryId: "k",
      index: 2,
    });
    expect(sendFor(channel("voice", "v2", null), channel("text", "k1", "k"), "after")).toEqual({
      kind: "voice",
      id: "v2",
      categoryId: "k",
      index: 0,
    });
  });

  it("a channel on its own category header while first there sends nothing; elsewhere it goes first", () => {
    expect(placementToSend(fixture, { kind: "text", id: "k1", categoryId: "k", index: 0 })).toBeNull();
    expect(placementToSend(fixture, { kind: "text", id: "k2", categoryId: "k", index: 0 })).not.toBeNull();
    expect(placementToSend(fixture, { kind: "text", id: "a", categoryId: "j", index: 0 })).not.toBeNull();
  });

  it.each([
    ["K onto the lower half of J", "k", "j", "after", 1],
    ["K onto the upper half of J: where it is", "k", "j", "before", null],
    ["M onto the upper half of K", "m", "k", "before", 0],
    ["K onto the lower half of M", "k", "m", "after", 2],
  ] as const)("category %s", (_, dragged, target, edge, index) => {
    expect(categoryOnCategory(fixture, dragged, target, edge)).toBe(index);
  });
});

describe("where a drag may land", () => {
  const person: DragItem = { type: "user", userId: "u", roomId: "v1" };
  const category: DragItem = { type: "category", id: "k" };
  const text = channel("text", "a", null);
  const spots: Record<string, DropSpot> = {
    textRow: channel("text", "b", null),
    ownRow: channel("text", "a", null),
    voiceRow: channel("voice", "v2", null),
    ownRoom: channel("voice", "v1", null),
    header: { type: "category", id: "j" },
    ownHeader: { type: "category", id: "k" },
    zone: { type: "zone" },
  };
  it.each([
    ["a channel on another channel row", text, "textRow", { line: "b", edge: "after" }],
    ["a channel on its own row", text, "ownRow", null],
    ["a channel on a category header", text, "header", { into: "cat:j" }],
    ["a channel on the zone", text, "zone", { into: "zone" }],
    ["a person on another room", person, "voiceRow", { into: "v2" }],
    ["a person on their own room", person, "ownRoom", null],
    ["a person on a text row", person, "textRow", null],
    ["a category on another header", category, "header", { line: "cat:j", edge: "after" }],
    ["a category on its own header", category, "ownHeader", null],
    ["a category on a channel row", category, "textRow", null],
  ] as const)("%s", (_, drag, spot, shown) => {
    expect(indicatorFor(drag, spots[spot]!, "after")).toEqual(shown);
  });

  it("shows the zone only for a channel out of a category while no channel is outside one", () => {
    const allInside: Server = {
      ...fixture,
      textChannels: fixture.textChannels.filter((c) => c.categoryId),
      voiceRooms: fixture.voiceRooms.filter((c) => c.categoryId),
    };
    expect(showsUncategorisedZone(allInside, channel("text", "k1", "k"))).toBe(true);
    expect(showsUncategorisedZone(fixture, channel("text", "k1", "k"))).toBe(false);
    expect(showsUncategorisedZone(allInside, { type: "category", id: "k" })).toBe(false);
    expect(showsUncategorisedZone(allInside, null)).toBe(false);
  });

  it.each([
    ["oneself, without moderation", "me", false, fixture, true],
    ["someone else, without moderation", "u", false, fixture, false],
    ["someone else, as a moderator", "u", true, fixture, true],
    ["the bot, even as a moderator", BOT_USER_ID, true, fixture, false],
    ["oneself with a single room", "me", true, server("one"), false],
  ] as const)("dragging %s", (_, personId, moderator, where, allowed) => {
    expect(mayDragPerson(where, personId, "me", moderator)).toBe(allowed);
  });
});
