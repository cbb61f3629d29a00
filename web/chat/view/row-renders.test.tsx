// One frame or click should reach only the rows that show it: with 50 messages on screen, changes elsewhere in the
// session render no row again.
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { api } from "../../core/api.ts";
import type { FamilyFrame } from "../../core/gateway-messages.ts";
import type { Message } from "../../core/records.ts";
import { makeSignedInSession } from "../../core/session/session-fakes.ts";
import { LayoutProvider } from "../../shell/layout/layout-context.tsx";
import type { SessionActions } from "../../core/session/session-store.ts";
import { SessionProvider, useSessionActions } from "../../shell/session/SessionProvider.tsx";
import { person, testServer } from "../../shell/switcher/switcher-fixtures.ts";
import { drawEveryRow } from "./list-layout-testing.ts";
import { ChatView } from "./ChatView.tsx";
import type { MessageItemProps } from "./MessageItem.tsx";

drawEveryRow();

const renders = vi.hoisted(() => new Map<string, number>());

// Each row's renders counted in a wrapper that is memoised exactly as the row is.
vi.mock("./MessageItem.tsx", async (importOriginal) => {
  const real = await importOriginal<typeof import("./MessageItem.tsx")>();
  const { createElement, memo } = await import("react");
  const Counted = memo(function Counted(p: MessageItemProps) {
    renders.set(p.message.id, (renders.get(p.message.id) ?? 0) + 1);
    return createElement(real.MessageItem, p);
  });
  return { ...real, MessageItem: Counted };
});

const me = { ...person("me", "Eu", "eu"), image: null };
const bia = { ...person("bia", "Bia", "bia"), image: null };
const gatos = testServer("s1", "Gatos", { text: ["geral"], members: [me, bia] });
const channelId = gatos.textChannels[0].id;
const history: Message[] = Array.from({ length: 50 }, (_, i) => ({
  id: `m${i}`,
  channelId,
  authorId: bia.id,
  authorName: bia.name,
  content: i % 5 === 0 ? `oi <@${me.id}>` : `mensagem ${i}`,
  createdAt: Date.now() - (50 - i) * 60_000,
}));

/** The provider's own actions, as a view gets them. */
function grabActions(into: { actions: SessionActions | null }) {
  return function Grab() {
    into.actions = useSessionActions();
    return null;
  };
}

async function showChat() {
  const env = makeSignedInSession(me, [gatos], history);
  const held: { actions: SessionActions | null } = { actions: null };
  const Grab = grabActions(held);
  render(
    <SessionProvider deps={() => env.deps}>
      <Grab />
      <LayoutProvider>
        <ChatView channelId={channelId} target={{ kind: "text", name: "geral" }} />
      </LayoutProvider>
    </SessionProvider>,
  );
  await act(() => new Promise((r) => setTimeout(r, 0)));
  expect(renders.size).toBe(50);
  renders.clear();
  return { gateway: env.gateway, actions: held.actions! };
}

const rendered = () => [...renders.values()].reduce((sum, n) => sum + n, 0);
type Env = Awaited<ReturnType<typeof showChat>>;

beforeEach(() => {
  vi.spyOn(api, "getPins").mockResolvedValue({ messages: [] });
  vi.spyOn(api, "getGifConfig").mockResolvedValue({ enabled: false, provider: null });
  renders.clear();
});
afterEach(cleanup);

describe("message rows", () => {
  it.each<[string, (env: Env) => void]>([
    [
      "a presence frame about someone else",
      (env) => env.gateway.deliver("presence", { userId: "cat", status: "dnd" }),
    ],
    ["a game frame", (env) => env.gateway.deliver("game", { userId: "cat", game: "Xadrez" })],
    [
      "a frame of the game's world",
      (env) =>
        env.gateway.deliver("dravon", {
          t: "dravon:said",
          d: { text: "miau" },
        } as unknown as FamilyFrame<"dravon">),
    ],
    ["opening a profile card", (env) => env.actions.openProfile(bia.id, 10, 20)],
    ["the user's own status", (env) => env.actions.setMyStatus("dnd")],
    [
      "a message in another channel",
      (env) =>
        env.gateway.deliver("message", { message: { ...history[0], id: "x1", channelId: "elsewhere" } }),
    ],
  ])("%s renders none of the 50 rows again", async (_, change) => {
    const env = await showChat();
    act(() => change(env));
    expect(rendered()).toBe(0);
  });

  it("an edit renders its row only, and the author's status renders that author's rows", async () => {
    const env = await showChat();
    act(() => env.gateway.deliver("messageUpdate", { message: { ...history[7], content: "editada" } }));
    expect([...renders.keys()]).toEqual(["m7"]);
    renders.clear();
    act(() => env.gateway.deliver("presence", { userId: bia.id, status: "dnd" }));
    expect(renders.size).toBe(50);
  });
});
