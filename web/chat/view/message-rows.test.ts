import { describe, expect, it } from "vitest";
import type { ChatMessage } from "../../core/session/state.ts";
import { messageRows } from "./message-rows.ts";

const minute = 60_000;
const base = new Date(2025, 2, 6, 12, 0).getTime();
const msg = (id: string, authorId: string, at: number, over: Partial<ChatMessage> = {}): ChatMessage => ({
  id,
  channelId: "c",
  authorId,
  authorName: authorId,
  content: id,
  createdAt: at,
  ...over,
});
const shape = (messages: ChatMessage[], blocked: string[] = []) =>
  messageRows(messages, (id) => blocked.includes(id)).map((r) =>
    r.kind === "day"
      ? "day"
      : r.kind === "blocked"
        ? `blocked:${r.message.id}`
        : `${r.head ? "head" : "body"}:${r.message.id}`,
  );

describe("grouping", () => {
  it.each([
    [
      "4 minutes apart group",
      [msg("a", "ana", base), msg("b", "ana", base + 4 * minute)],
      ["day", "head:a", "body:b"],
    ],
    [
      "6 minutes apart do not",
      [msg("a", "ana", base), msg("b", "ana", base + 6 * minute)],
      ["day", "head:a", "head:b"],
    ],
    [
      "a reply heads its own group",
      [
        msg("a", "ana", base),
        msg("b", "ana", base + minute, {
          replyTo: { id: "a", authorId: "ana", authorName: "ana", content: "a" },
        }),
      ],
      ["day", "head:a", "head:b"],
    ],
    [
      "across midnight a day separator comes first",
      [
        msg("a", "ana", new Date(2025, 2, 6, 23, 58).getTime()),
        msg("b", "ana", new Date(2025, 2, 7, 0, 1).getTime()),
      ],
      ["day", "head:a", "day", "head:b"],
    ],
    ["another author", [msg("a", "ana", base), msg("b", "bia", base + minute)], ["day", "head:a", "head:b"]],
  ])("%s", (_why, messages, expected) => {
    expect(shape(messages)).toEqual(expected);
  });

  it("keeps a blocked author's place as a notice, and the next author still starts a group", () => {
    const list = [msg("a", "ana", base), msg("b", "eva", base + minute), msg("c", "ana", base + 2 * minute)];
    expect(shape(list, ["eva"])).toEqual(["day", "head:a", "blocked:b", "head:c"]);
  });
});
