import { describe, expect, it } from "vitest";
import { clientMessages } from "./gateway-messages.ts";
import { MESSAGE_MAX } from "./records.ts";
import {
  AddQuestRequest,
  BadgeGrant,
  CreateCategoryRequest,
  CreateChannelRequest,
  CreateServerRequest,
  EditMessageRequest,
  FriendRequest,
  JoinServerRequest,
  RenameCategoryRequest,
  RenameChannelRequest,
  RoleInput,
  UpdateProfileRequest,
  UpdateQuestRequest,
  UpdateRoleRequest,
  UpdateServerRequest,
} from "./requests.ts";

interface Checked {
  safeParse(value: unknown): { success: boolean };
}

const frame = (t: string, d: (text: string) => Record<string, unknown>): Checked => ({
  safeParse: (text) => ({ success: clientMessages.parse({ t, d: d(text as string) }) !== null }),
});

// Every text limit the service enforces: the schema, the limit in UTF-16 code units, whether the text is trimmed
// first, and how a text becomes a request.
const limits: [string, Checked, number, boolean, (text: string) => unknown][] = [
  ["server name", CreateServerRequest, 60, true, (name) => ({ name })],
  ["server rename", UpdateServerRequest, 60, true, (name) => ({ name })],
  ["invite code", JoinServerRequest, 32, true, (inviteCode) => ({ inviteCode })],
  ["category name", CreateCategoryRequest, 40, true, (name) => ({ name })],
  ["category rename", RenameCategoryRequest, 60, true, (name) => ({ name })],
  ["channel name", CreateChannelRequest, 40, true, (name) => ({ kind: "text", name })],
  ["channel rename", RenameChannelRequest, 60, true, (name) => ({ kind: "voice", name })],
  ["role name", RoleInput, 32, true, (name) => ({ name })],
  ["role rename", UpdateRoleRequest, 32, true, (name) => ({ name })],
  ["quest title", AddQuestRequest, 120, true, (title) => ({ title })],
  ["quest retitle", UpdateQuestRequest, 120, true, (title) => ({ title })],
  ["friend name", FriendRequest, 32, true, (name) => ({ name })],
  ["edited message", EditMessageRequest, MESSAGE_MAX, true, (content) => ({ content })],
  ["bio", UpdateProfileRequest, 190, true, (bio) => ({ bio })],
  ["decoration", UpdateProfileRequest, 40, false, (decoration) => ({ decoration })],
  ["card frame", UpdateProfileRequest, 40, false, (cardFrame) => ({ cardFrame })],
  ["badge", BadgeGrant, 40, false, (badge) => ({ badges: [badge] })],
  [
    "sent message",
    frame("message:send", (content) => ({ channelId: "c", content, nonce: "n" })),
    MESSAGE_MAX,
    true,
    (t) => t,
  ],
  [
    "send nonce",
    frame("message:send", (nonce) => ({ channelId: "c", content: "oi", nonce })),
    64,
    false,
    (t) => t,
  ],
  ["device id", frame("hello", (deviceId) => ({ token: "t", deviceId })), 64, false, (t) => t],
  ["game name", frame("game:set", (name) => ({ name })), 60, true, (t) => t],
];

const emoji = "😺"; // two code units, one code point
const accented = "e\u0301"; // two code units, two code points, one letter on screen

describe("text limits count UTF-16 code units", () => {
  it.each(limits)("%s", (_name, schema, limit, trimmed, request) => {
    const cases: [string, string, boolean][] = [
      ["emoji up to the limit", emoji.repeat(limit / 2), true],
      ["one emoji past the limit", emoji.repeat(limit / 2 + 1), false],
      ["letters and an emoji one unit past", "a".repeat(limit - 1) + emoji, false],
      ["accents up to the limit", accented.repeat(limit / 2), true],
      ["accents and a letter past the limit", accented.repeat(limit / 2) + "a", false],
      ["emoji up to the limit between spaces", ` ${emoji.repeat(limit / 2)} `, trimmed],
    ];
    for (const [what, value, ok] of cases) expect(schema.safeParse(request(value)).success, what).toBe(ok);
  });
});
