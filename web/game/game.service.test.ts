// @vitest-environment happy-dom
// @vitest-environment-options {"url": "http://127.0.0.1:5173/"}
// Two players against the local service through the client's own gateway, room entry, frame reactions and store.
import { expect, it } from "vitest";
import { GatewayClient } from "../core/gateway-client.ts";
import type { IncomingFrame } from "../core/gateway-messages.ts";
import { type LocalService, waitUntil } from "../core/testing/local-service.ts";
import { serveThePageLocally } from "../core/testing/page-service.ts";
import { tokenStore } from "../core/token-store.ts";
import { placeFor } from "./core/places.ts";
import { registerGameFrames, type GameServerFrame } from "./protocol/frames.ts";
import { RoomEntry } from "./room/room-entry.ts";
import { emptyRoomView, reactToRoomFrame, type RoomView, type RoomWorld } from "./room/room-frames.ts";
import { GameStore } from "./store/game-store.ts";

registerGameFrames();

let service: LocalService;
serveThePageLocally((started) => (service = started));

async function account(username: string) {
  const user = { email: `${username}@exemplo.com.br`, password: "senha-boa-123", username, name: username };
  expect((await service.call("POST", "/test/seed", { users: [user] })).status).toBe(200);
  const signIn = await service.call("POST", "/api/auth/sign-in/email", {
    email: user.email,
    password: user.password,
  });
  await service.call("POST", "/test/game/home", { username, settled: true, kitTaken: true, coins: 10 });
  return { token: signIn.token!, userId: (signIn.json as { user: { id: string } }).user.id };
}

/** One player's side: a gateway, the room entry and the reactions, over a world that records what it is told. */
function side(token: string, ownId: string, store?: GameStore) {
  const gateway = new GatewayClient({ url: service.gatewayUrl, getToken: () => token, random: () => 0 });
  const calls: string[] = [];
  const world = new Proxy({} as RoomWorld, {
    get:
      (_target, name: string) =>
      (...args: unknown[]) => {
        calls.push(`${name} ${JSON.stringify(args)}`);
        return true;
      },
  });
  const entry = new RoomEntry({ send: (frame) => gateway.send(frame) });
  const frames: GameServerFrame[] = [];
  let view: RoomView = emptyRoomView("");
  gateway.onDravon((frame: IncomingFrame) => {
    const game = frame as GameServerFrame;
    frames.push(game);
    if (game.t === "dravon:state") entry.stateArrived(game.d.ownerId);
    view = reactToRoomFrame(view, game, {
      ownId,
      world,
      sounds: { warpSound: () => {}, playNote: () => calls.push("sound"), powerSound: () => {} },
      earned: (coins, today) => store?.earned(coins, today),
      isInstrumentMuted: () => false,
      arena: () => {},
      now: () => Date.now(),
    });
  });
  gateway.on("status", (status) => entry.update(status, view.room || null));
  const go = (room: string) => {
    view = emptyRoomView(room);
    entry.update(gateway.status, room);
  };
  gateway.start();
  return { gateway, entry, calls, frames, go, view: () => view };
}

it("plays a session end to end: the store, the plaza, a refused private cabin, echoes and a restart", async () => {
  const ana = await account("ana");
  const bia = await account("bia");

  tokenStore.set(ana.token);
  const store = new GameStore();
  await store.load();
  expect(store.get().home?.coins).toBe(10);
  expect(await store.collectDaily()).toBe(true);
  expect(store.get().home?.coins).toBe(60);
  await store.refreshRooms();
  expect(store.get().places["place:lobby"]).toBe(0);

  const a = side(ana.token, ana.userId, store);
  const b = side(bia.token, bia.userId);
  try {
    await waitUntil("both gateways", () => a.gateway.isReady() && b.gateway.isReady());
    a.go("place:lobby");
    await waitUntil("Ana in the plaza", () => a.entry.entered);
    b.go("place:lobby");
    await waitUntil("both in the plaza", () => b.entry.entered && a.view().headcount === 2);
    expect(b.view().headcount).toBe(2);

    const lamp = placeFor("place:lobby")!.items.find((item) => item.kind === "lamp")!;
    const guitar = placeFor("place:lobby")!.items.find((item) => item.kind === "guitar")!;
    a.gateway.send({ t: "dravon:move", d: { x: 4, y: 5 } });
    a.gateway.send({ t: "dravon:play", d: { itemId: guitar.id, note: 1 } });
    a.gateway.send({ t: "dravon:say", d: { text: "oi, Bia" } });
    a.gateway.send({ t: "dravon:light", d: { itemId: lamp.id } });
    await waitUntil("the lamp on both sides", () =>
      [a, b].every((s) => s.view().litOff.includes(lamp.id) && s.view().chat.length === 1),
    );
    expect(b.calls).toContain(`walk ["${ana.userId}",4,5]`);
    expect(b.calls.some((call) => call.startsWith("note "))).toBe(true);
    expect(a.calls.some((call) => call.startsWith("walk ") || call.startsWith("note "))).toBe(false);
    expect(a.view().chat[0]).toMatchObject({ name: "ana", text: "oi, Bia" });

    // An echo of Ana's own move is ignored; only her own earnings move her coins.
    for (const frame of [
      { t: "dravon:moved", d: { ownerId: "place:lobby", userId: ana.userId, x: 9, y: 9 } },
      { t: "dravon:earned", d: { ownerId: "place:lobby", userId: bia.userId, coins: 999, earnedToday: 9 } },
      { t: "dravon:earned", d: { ownerId: "place:lobby", userId: ana.userId, coins: 62, earnedToday: 2 } },
    ]) {
      expect((await service.call("POST", "/test/inject", { userId: ana.userId, frame })).status).toBe(200);
    }
    await waitUntil("the own earnings", () => store.get().home?.coins === 62);
    expect(a.calls.some((call) => call.startsWith("walk "))).toBe(false);

    // Ana's cabin is private: Bia's entry gets no state and fails after its time-out.
    b.go(ana.userId);
    expect(b.entry.statusText(false)).toBe("Entrando…");
    await waitUntil("the refusal", () => b.entry.failed, 10_000);
    expect(b.entry.statusText(false)).toBe("Não deu pra entrar nessa cabana agora.");
    expect(b.frames.some((frame) => frame.t === "dravon:state" && frame.d.ownerId === ana.userId)).toBe(
      false,
    );
    await waitUntil("Bia gone from the plaza", () => a.view().headcount === 1);

    // A restart keeps the home; the gateway comes back and the room is entered again by itself.
    await service.halt();
    await waitUntil("offline", () => !a.gateway.isReady());
    expect(a.entry.statusText(true)).toBe("Reconectando…");
    await service.resume();
    await store.load();
    expect(store.get().home?.coins).toBe(60);
    await waitUntil("Ana back in the plaza", () => a.entry.entered, 20_000);
  } finally {
    a.gateway.stop();
    b.gateway.stop();
  }
}, 60_000);
