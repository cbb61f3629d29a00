import { describe, expect, it, vi } from "vitest";
import type { Occupant } from "../core/records.ts";
import type { GameServerFrame } from "../protocol/frames.ts";
import {
  emptyRoomView,
  reactToPartyFrame,
  reactToRoomFrame,
  type PartyPorts,
  type RoomPorts,
  type RoomView,
  type RoomWorld,
} from "./room-frames.ts";

const look = { fur: "orange", pattern: "solid", eyes: "green", hat: "none" } as Occupant["look"];
const cat = (userId: string, x = 1, y = 1): Occupant => ({ userId, name: userId.toUpperCase(), x, y, look });
const ME = "me";

function fakes(muted: string[] = []) {
  const world = new Proxy({} as Record<string, ReturnType<typeof vi.fn>>, {
    get: (target, name: string) => (target[name] ??= vi.fn(() => name === "cast")),
  });
  const ports = {
    ownId: ME,
    world: world as unknown as RoomWorld,
    sounds: { warpSound: vi.fn(), playNote: vi.fn(), powerSound: vi.fn() },
    earned: vi.fn(),
    isInstrumentMuted: (userId: string) => muted.includes(userId),
    arena: vi.fn(),
    now: () => 1000,
  } satisfies RoomPorts;
  return { world, ports };
}

const state = (ownerId: string, occupants: Occupant[]): GameServerFrame => ({
  t: "dravon:state",
  d: {
    ownerId,
    ownerName: "Dona",
    layout: "hall",
    theme: "night",
    items: [],
    occupants,
    litOff: ["l1"],
    land: 0,
  },
});
const run = (view: RoomView, frames: GameServerFrame[], ports: RoomPorts) =>
  frames.reduce((v, frame) => reactToRoomFrame(v, frame, ports), view);

describe("room frames", () => {
  it("ignores a frame of another room, but weather always applies", () => {
    const { world, ports } = fakes();
    const view = emptyRoomView("u2");
    const after = run(view, [{ t: "dravon:moved", d: { ownerId: "u3", userId: "x", x: 1, y: 1 } }], ports);
    expect(after).toBe(view);
    expect(world.walk).not.toHaveBeenCalled();
    run(view, [{ t: "dravon:weather", d: { type: "rain" } }], ports);
    expect(world.setWeather).toHaveBeenCalledWith("rain");
  });

  it.each([
    ["place:dungeon", true],
    ["u2", false],
  ])("a second state in %s snaps the cats: %s", (room, snap) => {
    const { world, ports } = fakes();
    const view = run(
      emptyRoomView(room),
      [state(room, [cat("a")]), state(room, [cat("a", 4, 4), cat("b")])],
      ports,
    );
    expect(world.setOccupants.mock.calls.map((call) => call[1])).toEqual([false, snap]);
    expect(view).toMatchObject({ entered: true, headcount: 2, ownerName: "Dona", litOff: ["l1"] });
  });

  it("keeps the roster, the lamps and the last 60 chat lines", () => {
    const { ports } = fakes();
    let view = run(emptyRoomView("u2"), [state("u2", [cat("a")])], ports);
    view = run(
      view,
      [
        { t: "dravon:joined", d: { ownerId: "u2", occupant: cat("b") } },
        { t: "dravon:left", d: { ownerId: "u2", userId: "a" } },
        { t: "dravon:lit", d: { ownerId: "u2", itemId: "l1", on: true } },
        { t: "dravon:lit", d: { ownerId: "u2", itemId: "l2", on: false } },
      ],
      ports,
    );
    expect(view.headcount).toBe(1);
    expect(view.litOff).toEqual(["l2"]);
    const said = (n: number, userId: string): GameServerFrame => ({
      t: "dravon:said",
      d: { ownerId: "u2", userId, text: `oi ${n}` },
    });
    view = run(view, [said(0, "zz"), ...Array.from({ length: 60 }, (_, n) => said(n + 1, "b"))], ports);
    expect(view.chat).toHaveLength(60);
    expect(view.chat[0]).toEqual({ userId: "b", name: "B", text: "oi 1", time: 1000 });
    expect(run(emptyRoomView("u2"), [said(1, "zz")], ports).chat[0].name).toBe("zz");
  });

  it("moves by warp, door or walk, and plays another's note unless muted", () => {
    const { world, ports } = fakes(["mut"]);
    const view = emptyRoomView("u2");
    run(
      view,
      [
        { t: "dravon:moved", d: { ownerId: "u2", userId: "a", x: 1, y: 2, warp: true } },
        { t: "dravon:moved", d: { ownerId: "u2", userId: "a", x: 0, y: 6, door: true } },
        { t: "dravon:moved", d: { ownerId: "u2", userId: "a", x: 3, y: 3 } },
        { t: "dravon:played", d: { ownerId: "u2", userId: "a", itemId: "p1", instrument: "keys", note: 5 } },
        {
          t: "dravon:played",
          d: { ownerId: "u2", userId: "mut", itemId: "p1", instrument: "keys", note: 7 },
        },
      ],
      ports,
    );
    expect(world.warp).toHaveBeenCalledWith("a", 1, 2);
    expect(ports.sounds.warpSound).toHaveBeenCalledWith(false);
    expect(world.place).toHaveBeenCalledWith("a", 0, 6);
    expect(world.walk).toHaveBeenCalledWith("a", 3, 3);
    expect(ports.sounds.playNote.mock.calls).toEqual([["keys", 5, false]]);
    expect(world.note).toHaveBeenCalledTimes(2);
  });

  it("ignores echoes of the own moves, notes and strikes, and applies only the own earnings", () => {
    const { world, ports } = fakes();
    run(
      emptyRoomView("u2"),
      [
        { t: "dravon:moved", d: { ownerId: "u2", userId: ME, x: 3, y: 3 } },
        { t: "dravon:played", d: { ownerId: "u2", userId: ME, itemId: "p1", instrument: "keys", note: 5 } },
        { t: "dravon:struck", d: { ownerId: "u2", userId: ME, power: "wave", seed: 3 } },
        { t: "dravon:earned", d: { ownerId: "u2", userId: "other", coins: 999, earnedToday: 99 } },
        { t: "dravon:earned", d: { ownerId: "u2", userId: ME, coins: 120, earnedToday: 20 } },
        { t: "dravon:struck", d: { ownerId: "u2", userId: "a", power: "slash", seed: 4 } },
      ],
      ports,
    );
    expect(world.walk).not.toHaveBeenCalled();
    expect(ports.sounds.playNote).not.toHaveBeenCalled();
    expect(world.cast.mock.calls).toEqual([["a", "slash", 4]]);
    expect(ports.sounds.powerSound).toHaveBeenCalledWith("slash", false);
    expect(ports.earned.mock.calls).toEqual([[120, 20]]);
  });
});

describe("party and story frames", () => {
  const partyPorts = () =>
    ({
      setParty: vi.fn(),
      addInvite: vi.fn(),
      setStory: vi.fn(),
      visit: vi.fn(),
      notice: vi.fn(),
      showCall: vi.fn(),
      dropCall: vi.fn(),
      widgetVisible: () => false,
      emit: vi.fn(),
      closePanels: vi.fn(),
      flashAt: vi.fn(),
      warpSound: vi.fn(),
    }) satisfies PartyPorts;

  it.each([
    ["away", undefined, "Essa pessoa não está com o jogo aberto."],
    ["busy", undefined, "Essa pessoa já está em outro grupo."],
    ["busy", "Bia", "Bia já está em outro grupo."],
    ["full", undefined, "O grupo está cheio: cabem 5 gatos."],
    ["declined", "Bia", "Bia recusou o convite."],
    ["expired", undefined, "Esse convite já venceu."],
    ["removed", undefined, "Você foi tirado do grupo."],
    ["invited", "Bia", "Convite enviado pra Bia."],
  ] as const)("notice %s (%s)", (code, name, text) => {
    const ports = partyPorts();
    reactToPartyFrame({ t: "party:notice", d: name ? { code, name } : { code } }, ports);
    expect(ports.notice).toHaveBeenCalledWith(text);
  });

  it("a null party drops the call card and tells the widget", () => {
    const ports = partyPorts();
    reactToPartyFrame({ t: "party:state", d: { party: null } }, ports);
    expect(ports.setParty).toHaveBeenCalledWith(null);
    expect(ports.emit).toHaveBeenCalledWith("party-widget:visibility", { visible: false });
    expect(ports.dropCall).toHaveBeenCalled();
  });

  it("a story state without finished only updates the story; a finished chapter notices, flashes or leaves", () => {
    const story = { done: [], step: 0, marks: [] };
    const ports = partyPorts();
    reactToPartyFrame({ t: "story:state", d: { story, balance: 40 } }, ports);
    expect(ports.setStory).toHaveBeenCalledWith(story, 40);
    expect(ports.notice).not.toHaveBeenCalled();

    reactToPartyFrame({ t: "story:state", d: { story, finished: "call", coins: 30 } }, ports);
    expect(ports.notice).toHaveBeenCalledWith("Missão concluída: O Chamado (+30 moedas)");
    expect(ports.flashAt).toHaveBeenCalledWith("gate");
    expect(ports.warpSound).toHaveBeenCalledWith(true);

    reactToPartyFrame({ t: "story:state", d: { story, finished: "leave" } }, ports);
    expect(ports.notice).toHaveBeenLastCalledWith("Missão concluída: Sair da mata (+0 moedas)");
    expect(ports.closePanels).toHaveBeenCalled();
    expect(ports.visit).toHaveBeenCalledWith("place:resort");
  });
});
