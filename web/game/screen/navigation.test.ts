import { describe, expect, it } from "vitest";
import { LOBBY_ID } from "../core/places.ts";
import { homeRecord } from "../store/testing.ts";
import { curtainLeft, Navigator, NO_CABIN_NOTICE } from "./navigation.ts";

function navigation(home = homeRecord({ settled: true, kitTaken: true }), room = LOBBY_ID) {
  const timers: { callback: () => void; ms: number; cleared: boolean }[] = [];
  const log: string[] = [];
  const nav = new Navigator({
    ownId: () => "me",
    room: () => room,
    home: () => home,
    notice: (text) => log.push(`notice ${text}`),
    begin: (target) => log.push(`curtain ${target}`),
    visit: (id) => log.push(`visit ${id}`),
    setTimer: (callback, ms) => {
      const timer = { callback, ms, cleared: false };
      timers.push(timer);
      return timer;
    },
    clearTimer: (timer) => void ((timer as { cleared: boolean }).cleared = true),
  });
  const fire = () => timers.filter((t) => !t.cleared).forEach((t) => t.callback());
  return { nav, log, timers, fire };
}

describe("navigation", () => {
  it("two goTo within the 250 ms visit only the second, behind one curtain each", () => {
    const n = navigation();
    n.nav.goTo("place:forest");
    n.nav.goTo(null);
    expect(n.timers.map((t) => [t.ms, t.cleared])).toEqual([
      [250, true],
      [250, false],
    ]);
    n.fire();
    expect(n.log).toEqual(["curtain place:forest", "curtain me", "visit null"]);
  });

  it("going home without a cabin stays put with the notice; going where one is does nothing", () => {
    const n = navigation(homeRecord({ settled: true, kitTaken: false }));
    n.nav.goTo(null);
    n.nav.goTo(LOBBY_ID);
    expect(n.log).toEqual([`notice ${NO_CABIN_NOTICE}`]);
    expect(n.timers).toHaveLength(0);
  });

  it("the curtain stays for what is left of 400 ms", () => {
    expect([curtainLeft(1000, 1000), curtainLeft(1000, 1250), curtainLeft(1000, 1900)]).toEqual([
      400, 150, 0,
    ]);
  });
});
