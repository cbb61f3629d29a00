import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ENTRY_TIMEOUT_MS, RoomEntry } from "./room-entry.ts";

let sent: unknown[];
let entry: RoomEntry;
beforeEach(() => {
  vi.useFakeTimers();
  sent = [];
  entry = new RoomEntry({ send: (frame) => (sent.push(frame), true) });
});
afterEach(() => vi.useRealTimers());

const enter = (ownerId: string) => ({ t: "dravon:enter", d: { ownerId } });
const leave = { t: "dravon:leave", d: {} };

describe("entering a room", () => {
  it("waits for the gateway, enters, and is entered at the room's first state", () => {
    entry.update("connecting", "place:lobby");
    expect(sent).toEqual([]);
    expect(entry.statusText(true)).toBe("Reconectando…");
    entry.update("connected", "place:lobby");
    expect(sent).toEqual([enter("place:lobby")]);
    expect(entry.statusText(true)).toBe("Entrando…");
    entry.stateArrived("u9");
    expect(entry.entered).toBe(false);
    entry.stateArrived("place:lobby");
    vi.advanceTimersByTime(ENTRY_TIMEOUT_MS * 2);
    expect([entry.entered, entry.failed, entry.statusText(true)]).toEqual([true, false, null]);
  });

  it.each([
    [true, "Esse lugar está cheio agora."],
    [false, "Não deu pra entrar nessa cabana agora."],
  ])("marks a failure after 2,500 ms without a state (place %s)", (isPlace, text) => {
    entry.update("connected", isPlace ? "place:lobby" : "u2");
    vi.advanceTimersByTime(ENTRY_TIMEOUT_MS - 1);
    expect(entry.failed).toBe(false);
    vi.advanceTimersByTime(1);
    expect(entry.statusText(isPlace)).toBe(text);
    // Nothing is retried until the user asks.
    vi.advanceTimersByTime(ENTRY_TIMEOUT_MS * 4);
    expect(sent).toHaveLength(1);
    entry.retry();
    expect(sent).toHaveLength(2);
    expect(entry.failed).toBe(false);
  });

  it("enters again after a reconnection and restarts the timer", () => {
    entry.update("connected", "u2");
    entry.stateArrived("u2");
    entry.update("offline", "u2");
    expect(entry.statusText(false)).toBe("Reconectando…");
    vi.advanceTimersByTime(ENTRY_TIMEOUT_MS);
    entry.update("connected", "u2");
    expect(sent).toEqual([enter("u2"), enter("u2")]);
    vi.advanceTimersByTime(ENTRY_TIMEOUT_MS - 10);
    expect(entry.failed).toBe(false);
    vi.advanceTimersByTime(10);
    expect(entry.failed).toBe(true);
  });

  it("leaves the old room on a change and on teardown, and a cancelled timer never fires", () => {
    entry.update("connected", "place:lobby");
    entry.update("connected", "u2");
    vi.advanceTimersByTime(ENTRY_TIMEOUT_MS - 1);
    entry.stateArrived("u2");
    entry.dispose();
    vi.advanceTimersByTime(ENTRY_TIMEOUT_MS * 2);
    expect(sent).toEqual([enter("place:lobby"), leave, enter("u2"), leave]);
    expect(entry.failed).toBe(false);
    expect(entry.entered).toBe(false);
  });
});
