import { describe, expect, it } from "vitest";
import { GLOBAL_CHAT_ID } from "../records.ts";
import { decideIncoming, type IncomingContext } from "./incoming.ts";
import { ana, bia, message, server } from "./session-fakes.ts";
import { initialState, type SessionState } from "./state.ts";

const s1 = server("s1");
const dm = { id: "dm-1", other: bia, lastMessage: null, unread: 0, updatedAt: 1 };

function context(
  over: Partial<SessionState> = {},
  focused = true,
  extra: Partial<IncomingContext> = {},
): IncomingContext {
  const state: SessionState = {
    ...initialState("online", new Map()),
    user: ana,
    serverList: [s1],
    dms: [dm],
    activeServerId: "s1",
    viewedChannels: { s1: "s1-geral" },
    ...over,
  };
  return {
    state,
    focused,
    notify: { dms: true, servers: true },
    globalChatMuted: false,
    displayNameOf: (id) => (id === ana.id ? "Ana" : null),
    ...extra,
  };
}

const mention = "ei <@u-ana>";
const other = {
  ...s1,
  textChannels: [
    ...s1.textChannels,
    { id: "s1-off", serverId: "s1", name: "off", position: 1, categoryId: null },
  ],
};

describe("a new message", () => {
  it.each([
    // why, state, focused, channel, content, expected
    [
      "seen in the viewed channel: only marked read",
      {},
      true,
      "s1-geral",
      "oi",
      { markRead: "s1-geral", countUnread: false, notification: null },
    ],
    [
      "viewed channel without focus counts and notifies",
      {},
      false,
      "s1-geral",
      "oi",
      { markRead: null, countUnread: true, title: "Bia em #geral · Servidor s1" },
    ],
    [
      "another channel while focused: counted, no notification",
      { serverList: [other] },
      true,
      "s1-off",
      "oi",
      { countUnread: true, notification: null },
    ],
    [
      "a mention elsewhere notifies with te marcou",
      { serverList: [other] },
      true,
      "s1-off",
      mention,
      { countUnread: true, countMention: true, title: "Bia te marcou em #off · Servidor s1" },
    ],
    [
      "a mention in a muted channel still counts",
      { serverList: [other], mutedChannels: new Set(["s1-off"]) },
      true,
      "s1-off",
      mention,
      { countUnread: true, countMention: true },
    ],
    [
      "a plain message in a muted channel counts nothing",
      { serverList: [other], mutedChannels: new Set(["s1-off"]) },
      false,
      "s1-off",
      "oi",
      { countUnread: false, notification: null },
    ],
    [
      "a mention in the muted channel being looked at is only read",
      { mutedChannels: new Set(["s1-geral"]) },
      true,
      "s1-geral",
      mention,
      { markRead: "s1-geral", countMention: false, notification: null },
    ],
    [
      "dnd: no notification, the mention sound still plays",
      { myStatus: "dnd", serverList: [other] },
      false,
      "s1-off",
      mention,
      { notification: null, playSound: true },
    ],
    [
      "global chat counts, never notifies",
      {},
      false,
      GLOBAL_CHAT_ID,
      "oi",
      { countUnread: true, notification: null },
    ],
    [
      "unknown channel: nothing",
      {},
      false,
      "nowhere",
      "oi",
      { countUnread: false, notification: null, markRead: null },
    ],
    [
      "a conversation not open: dm notification and sound",
      {},
      true,
      "dm-1",
      "oi",
      { title: "Bia", playSound: true, countUnread: false },
    ],
    [
      "the open conversation, focused: read, no notification",
      { homeOpen: true, activeDmId: "dm-1" },
      true,
      "dm-1",
      "oi",
      { markRead: "dm-1", notification: null, playSound: false },
    ],
  ] as const)("%s", (_why, over, focused, channelId, content, expected) => {
    const effects = decideIncoming(
      context(over as Partial<SessionState>, focused),
      message("m1", channelId, { content }),
    );
    const { title, ...rest } = expected as Record<string, unknown>;
    expect(effects).toMatchObject(rest);
    if (title !== undefined) expect(effects.notification?.title).toBe(title);
  });

  it("our own message counts nothing and notifies nobody, but its bubble text is made", () => {
    const effects = decideIncoming(
      context({}, false),
      message("m1", "s1-geral", { authorId: ana.id, content: "<@u-zz> oi" }),
    );
    expect(effects).toMatchObject({ mention: false, countUnread: false, notification: null, markRead: null });
    expect(effects.plainText).toBe("@alguém oi");
  });

  it("the servers setting off still lets a mention notify", () => {
    const ctx = context({ serverList: [other] }, false, { notify: { dms: true, servers: false } });
    expect(decideIncoming(ctx, message("m1", "s1-off")).notification).toBeNull();
    expect(decideIncoming(ctx, message("m2", "s1-off", { content: mention })).notification?.body).toBe(
      "ei @Ana",
    );
  });
});
