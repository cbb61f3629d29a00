import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { songbook, songsFor } from "../songbook.ts";
import { InstrumentPanel } from "./InstrumentPanel.tsx";
import { noteForKey, searchSongs, SongPlayer, type SongTimers } from "./instrument-keys.ts";

afterEach(cleanup);

/** A clock and timeouts the test moves by hand; a timer may fire late. */
class FakeTimers implements SongTimers {
  t = 0;
  queue: { at: number; callback: () => void; id: number }[] = [];
  id = 0;
  now = () => this.t;
  setTimeout = (callback: () => void, ms: number) => {
    this.queue.push({ at: this.t + ms, callback, id: ++this.id });
    return this.id;
  };
  clearTimeout = (timer: unknown) => {
    this.queue = this.queue.filter((entry) => entry.id !== timer);
  };
  /** Runs the next timer, `late` ms after it was due. */
  fire(late = 0) {
    this.queue.sort((a, b) => a.at - b.at);
    const next = this.queue.shift();
    if (!next) return false;
    this.t = next.at + late;
    next.callback();
    return true;
  }
}

function panel(instrument: "keys" | "bongo" | "guitar" | "ocarina" = "keys", timers = new FakeTimers()) {
  const played: number[] = [];
  const onClose = vi.fn();
  render(
    <>
      <input aria-label="chat" />
      <InstrumentPanel
        instrument={instrument}
        season={null}
        letters={false}
        onLetters={() => undefined}
        onPlay={(note) => played.push(note)}
        onClose={onClose}
        timers={timers}
      />
    </>,
  );
  return { played, onClose, timers };
}

describe("instrument keys", () => {
  it.each([
    { instrument: "bongo", keys: ["h", "a", "H", "A"], note: 0 },
    { instrument: "bongo", keys: ["l", "f"], note: 3 },
    { instrument: "guitar", keys: ["1", "a"], note: 0 },
    { instrument: "guitar", keys: ["8", "k"], note: 7 },
    { instrument: "keys", keys: ["ç"], note: 16 },
    { instrument: "keys", keys: ["w"], note: 1 },
    { instrument: "ocarina", keys: ["r"], note: 29 },
  ] as const)("$instrument: $keys play $note", ({ instrument, keys, note }) => {
    for (const key of keys) expect(noteForKey(instrument, key)).toBe(note);
  });

  it("a held key plays once, its repeats are ignored and releasing unmarks it", () => {
    const { played } = panel("keys");
    fireEvent.keyDown(document, { key: "a" });
    fireEvent.keyDown(document, { key: "a", repeat: true });
    fireEvent.keyDown(document, { key: "a", repeat: true });
    expect(played).toEqual([0]);
    expect(screen.getAllByRole("button", { name: "Dó" })[0]!.getAttribute("aria-pressed")).toBe("true");
    fireEvent.keyUp(document, { key: "a" });
    expect(screen.getAllByRole("button", { name: "Dó" })[0]!.getAttribute("aria-pressed")).toBe("false");
  });

  it("plays nothing for keys typed in a text field or with Ctrl, and Escape closes", () => {
    const { played, onClose } = panel("keys");
    fireEvent.keyDown(screen.getByLabelText("chat"), { key: "a" });
    fireEvent.keyDown(document, { key: "a", ctrlKey: true });
    expect(played).toEqual([]);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("on the bongo h and a both play pad 0", () => {
    const { played } = panel("bongo");
    fireEvent.keyDown(document, { key: "h" });
    fireEvent.keyUp(document, { key: "h" });
    fireEvent.keyDown(document, { key: "a" });
    expect(played).toEqual([0, 0]);
  });
});

describe("the songbook", () => {
  it('finds "Festa na Praça" by "praca"', () => {
    const names = searchSongs(songbook, "praca").map((song) => song.name);
    expect(names).toContain("Festa na Praça");
    expect(searchSongs(songbook, "PRAÇA").map((song) => song.name)).toContain("Festa na Praça");
  });

  it("keeps its tempo after a slow timer: every note is timed from the start", () => {
    const timers = new FakeTimers();
    const player = new SongPlayer(timers);
    const at: number[] = [];
    const done = vi.fn();
    player.play(
      [
        { note: 0, ms: 500 },
        { note: null, ms: 250 },
        { note: 2, ms: 500 },
        { note: 4, ms: 500 },
      ],
      () => at.push(timers.t),
      done,
    );
    timers.fire(300); // the rest comes 300 ms late
    timers.fire(); // the next note is still due at 750
    timers.fire();
    timers.fire();
    expect(at).toEqual([0, 800, 800, 1250]);
    expect(timers.t).toBe(1750);
    expect(done).toHaveBeenCalledTimes(1);
  });

  it("stops the song when the user presses a key", () => {
    const { played, timers } = panel("keys");
    fireEvent.click(screen.getByTitle("Tocar uma música da cartilha"));
    const song = songsFor("keys", null)[0]!;
    fireEvent.click(screen.getByTitle(`Tocar ${song.name}: o instrumento toca sozinho`));
    expect(played.length).toBe(1);
    act(() => void timers.fire());
    const before = played.length;
    fireEvent.keyDown(document, { key: "s" });
    expect(timers.queue).toEqual([]);
    expect(played.length).toBe(before + 1);
    expect(screen.getByTitle("Tocar uma música da cartilha").textContent).toBe("Músicas");
  });
});
