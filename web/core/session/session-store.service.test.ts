// @vitest-environment happy-dom
// @vitest-environment-options {"url": "http://127.0.0.1:5173/"}
// The session store of one user against the local service over a real socket, with a second user on the other end.
import { expect, it } from "vitest";
import { createSessionDeps } from "../../shell/session/session-deps.ts";
import { GatewayClient } from "../gateway-client.ts";
import type { Message, Server } from "../records.ts";
import { type LocalService, waitUntil } from "../testing/local-service.ts";
import { ana, bia, serveThePageLocally } from "../testing/page-service.ts";
import { tokenStore } from "../token-store.ts";
import type { ChatNotification } from "./ports.ts";
import { SessionStore } from "./session-store.ts";
import { ignoreFailure } from "../failures.ts";

let service: LocalService;
serveThePageLocally((started) => (service = started));

it("signs in, counts another user's mention live, clears it on viewing, sends, and signs out clean", async () => {
  const seeded = await service.call("POST", "/test/seed", {
    users: [ana, bia],
    servers: [{ name: "Turma", owner: "ana", members: ["bia"], textChannels: ["geral", "off"] }],
  });
  expect(seeded.status).toBe(200);
  const [turma] = (seeded.json as { servers: Server[] }).servers;
  const [geral, off] = turma.textChannels;
  const biaToken = (await service.call("POST", "/api/auth/sign-in/email", bia)).token!;

  let focused = false;
  const notifications: ChatNotification[] = [];
  const store = new SessionStore(
    createSessionDeps({
      gateway: new GatewayClient({ url: service.gatewayUrl, getToken: () => tokenStore.get() }),
      hasFocus: () => focused,
      notify: (n) => void notifications.push(n),
    }),
  );
  const biaSide = new GatewayClient({ url: service.gatewayUrl, getToken: () => biaToken });
  const biaSees: Message[] = [];
  biaSide.on("message", ({ message }) => void biaSees.push(message));
  try {
    await store.login(ana.email, ana.password);
    const anaId = store.getState().user!.id;
    expect(store.getState()).toMatchObject({
      activeServerId: turma.id,
      viewedChannels: { [turma.id]: geral.id },
    });
    await waitUntil("ana connected", () => store.getState().gatewayStatus === "connected");
    biaSide.start();
    await waitUntil("bia connected", () => biaSide.isReady());

    biaSide.send({ t: "message:send", d: { channelId: off.id, content: `<@${anaId}> bora?`, nonce: "b1" } });
    await waitUntil("the mention", () => (store.getState().channelMentions[off.id] ?? 0) === 1);
    expect(store.getState().channelUnread[off.id]).toBe(1);
    expect(notifications.map((n) => [n.title, n.body])).toEqual([
      ["Bia te marcou em #off · Turma", "@Ana bora?"],
    ]);

    focused = true;
    store.viewChannel(off.id);
    expect(store.getState()).toMatchObject({ channelUnread: {}, channelMentions: {} });
    // The read receipt reached the service: the next connection's ready holds no count either.
    await new Promise((r) => setTimeout(r, 100));
    await service.call("POST", "/test/drop", { userId: anaId });
    await waitUntil("offline", () => store.getState().gatewayStatus === "offline");
    await waitUntil("back", () => store.getState().gatewayStatus === "connected");
    expect(store.getState()).toMatchObject({
      channelUnread: {},
      channelMentions: {},
      activeServerId: turma.id,
    });

    expect(store.sendMessage(off.id, "  partiu  ")).toBe(true);
    const mine = () => store.getState().messages[off.id].filter((m) => m.authorId === anaId);
    await waitUntil("the echo", () => mine().some((m) => !m.pending));
    expect(mine().map((m) => [m.content, !!m.pending])).toEqual([["partiu", false]]);
    await waitUntil("bia gets it", () => biaSees.some((m) => m.content === "partiu"));

    expect(store.sendMessage("nao-existe", "alô")).toBe(true);
    await waitUntil("the refusal", () => store.getState().messages["nao-existe"]?.[0]?.failed !== undefined);
    expect(store.getState().messages["nao-existe"][0]).toMatchObject({
      content: "alô",
      failed: "Essa conversa não existe ou você não está nela.",
    });

    await store.logout();
    expect(tokenStore.get()).toBeNull();
    expect(store.getState().user).toBeNull();
    const stored = Array.from({ length: localStorage.length }, (_, i) => {
      const key = localStorage.key(i)!;
      return `${key}=${localStorage.getItem(key)}`;
    });
    expect(stored.join("\n")).not.toMatch(new RegExp(`${anaId}|dravo\\.token=`));
  } finally {
    biaSide.stop();
    store.logout().catch(ignoreFailure("the test's own end; the service stops next"));
  }
}, 30_000);
