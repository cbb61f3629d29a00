import { describe, expect, it } from "vitest";
import { InstrumentId } from "./core/enums.ts";
import { parseMelody, songbook, songNotes, songsFor } from "./songbook.ts";

const entry = (id: string) => songbook.find((song) => song.id === id)!;

describe("the songbook", () => {
  it("parses pitches, rests, accidentals and default beats", () => {
    expect(parseMelody("  C5:2 -:1\tEb4 ")).toEqual([
      [72, 2],
      [null, 1],
      [63, 1],
    ]);
    expect(parseMelody("A4 C#5:0.5")).toEqual([
      [69, 1],
      [73, 0.5],
    ]);
  });

  it("fits Ronrom on the keys unshifted, with beats in milliseconds", () => {
    const notes = songNotes("keys", entry("ronrom"))!;
    expect(notes[0].note).toBe(12);
    expect(notes[0].ms).toBeCloseTo((2 * 60_000) / 84, 5);
  });

  it("shifts Galope do Pasto an octave down on the keys but not on the ocarina", () => {
    expect(songNotes("keys", entry("pasto"))!.map((n) => n.note)).toContain(2);
    expect(Math.min(...songNotes("keys", entry("pasto"))!.map((n) => n.note!))).toBe(2);
    expect(Math.min(...songNotes("ocarina", entry("pasto"))!.map((n) => n.note!))).toBe(14);
  });

  it("offers the samba only to the bongo and the four chords only to the guitar, with rests kept", () => {
    expect(songsFor("bongo", null).map((s) => s.id)).toEqual(["samba"]);
    expect(songsFor("guitar", null).map((s) => s.id)).toEqual(["quatroacordes"]);
    expect(songNotes("keys", entry("samba"))).toBeNull();
    expect(songNotes("bongo", entry("samba"))![4]).toEqual({ note: null, ms: (0.5 * 60_000) / 104 });
  });

  it("fits every melodic song to the keys and the ocarina", () => {
    const melodic = songbook.filter((song) => !song.instrument);
    expect(melodic).toHaveLength(14);
    for (const song of melodic) {
      expect(songNotes("keys", song), song.id).not.toBeNull();
      expect(songNotes("ocarina", song), song.id).not.toBeNull();
    }
  });

  it("offers Bate o Sino only in the xmas season", () => {
    for (const instrument of InstrumentId.options) {
      expect(songsFor(instrument, null).some((s) => s.id === "sino")).toBe(false);
    }
    expect(songsFor("keys", "xmas").map((s) => s.id)).toContain("sino");
    expect(songsFor("keys", null)).toHaveLength(13);
  });
});
