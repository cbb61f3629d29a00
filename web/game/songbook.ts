// The songs an instrument can play by itself, written in a short notation: pitch or rest, then ":" and beats.
import { instrumentSpecs } from "./core/catalogues.ts";
import type { InstrumentId } from "./core/enums.ts";

/** A MIDI number (or a pad or chord index), none for a rest, and its length in beats. */
export type MelodyNote = readonly [number | null, number];

export interface SongbookEntry {
  id: string;
  name: string;
  bpm: number;
  notes: readonly MelodyNote[];
  season?: string;
  instrument?: "bongo" | "guitar";
}

const pitchClass: Record<string, number> = { C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11 };

function tokenNote(token: string): MelodyNote {
  const [pitch, beats] = token.split(":");
  const length = beats === undefined ? 1 : Number(beats);
  if (pitch === "-") return [null, length];
  const match = /^([A-G])([#b]?)(-?\d+)$/.exec(pitch!);
  if (!match) throw new Error(`not a note: ${token}`);
  const accidental = match[2] === "#" ? 1 : match[2] === "b" ? -1 : 0;
  return [12 * (Number(match[3]) + 1) + pitchClass[match[1]!]! + accidental, length];
}

export function parseMelody(text: string): MelodyNote[] {
  const trimmed = text.trim();
  return trimmed === "" ? [] : trimmed.split(/\s+/).map(tokenNote);
}

const song = (id: string, name: string, bpm: number, melody: string, season?: string): SongbookEntry => ({
  id,
  name,
  bpm,
  notes: parseMelody(melody),
  ...(season ? { season } : {}),
});

export const songbook: readonly SongbookEntry[] = [
  song("clareira", "Canção da Clareira", 96, "E5:2 G5 C6:2 B5 A5:2 G5 E5:3 F5:2 A5 G5:2 E5 D5:2 E5 C5:3"),
  song(
    "vigia",
    "Marcha do Vigia",
    138,
    "A4 E5 A5:2 G5:0.5 A5:0.5 B5 C6:2 B5 G5 E5 G5 A5:4 C6 B5 A5 G5 A5:1.5 E5:0.5 E5:2 D5 E5 G5 B5 A5:4",
  ),
  song(
    "vento",
    "Vento na Mata",
    100,
    "D5:1.5 F5:0.5 A5:2 G5 F5 E5:2 D5 E5 F5 A5 C6:1.5 B5:0.5 A5:2 G5 A5 F5 E5 D5:4",
  ),
  song(
    "praca",
    "Festa na Praça",
    168,
    "C5:0.5 E5:0.5 G5 G5:0.5 A5:0.5 G5 E5:0.5 G5:0.5 C6 B5:0.5 A5:0.5 G5 F5:0.5 A5:0.5 G5:0.5 E5:0.5 D5 G5 " +
      "E5:0.5 D5:0.5 C5 C5:2 C5:0.5 E5:0.5 G5 G5:0.5 A5:0.5 G5 A5:0.5 B5:0.5 C6 C6:0.5 B5:0.5 A5 G5:0.5 E5:0.5 " +
      "F5:0.5 D5:0.5 E5 D5 C5:3",
  ),
  song("ronrom", "Ronrom", 84, "C5:2 G5:2 E5:4 C5:2 G5:2 F5:4 C5:2 G5:2 A5:2 G5:2 F5 E5 D5:2 C5:4"),
  song(
    "acalanto",
    "Acalanto da Lua",
    92,
    "C5 E5 G5 A5:2 G5 E5:3 D5 F5 A5 G5:2 E5 D5:3 C5 E5 G5 C6:2 A5 G5:2 E5 F5 D5 E5 C5:3",
  ),
  song(
    "aguaceiro",
    "Valsa do Aguaceiro",
    184,
    "A4 D5 E5 F5:2 E5 D5 F5 A5 G5:3 A5 G5 F5 E5:2 C5 D5 E5 F5 D5:3 D5 A5 A5 C6:2 B5 A5 G5 F5 A5:3 G5 F5 E5 " +
      "F5:2 D5 E5 C5 E5 D5:3",
  ),
  song(
    "bosque",
    "Dança do Bosque",
    150,
    "G5:0.5 E5:0.5 G5:0.5 C6:0.5 B5 G5 A5:0.5 F5:0.5 A5:0.5 C6:0.5 B5:2 G5:0.5 E5:0.5 G5:0.5 C6:0.5 D6 B5 " +
      "C6:0.5 B5:0.5 A5:0.5 B5:0.5 G5:2 E5:0.5 G5:0.5 A5 G5:0.5 E5:0.5 D5 E5:0.5 G5:0.5 A5:0.5 B5:0.5 C6:2",
  ),
  song(
    "amanhecer",
    "Hino do Amanhecer",
    116,
    "C5 G5:2 E5 A5:2 G5:0.5 A5:0.5 B5 C6:3 G5 C6:2 B5 A5 G5:2 E5 F5 G5:2 D5 C5:4",
  ),
  song(
    "pasto",
    "Galope do Pasto",
    112,
    "G5 A5 B5:2 D6 B5 A5:2 G5 E5 D5:2 E5 G5 A5:2 G5 A5 B5:2 D6 E6 D6:2 B5 A5 G5 E5 G5:4",
  ),
  song(
    "horas",
    "Canção das Horas",
    84,
    "D5:2 A5:2 G5 F5 E5:2 D5:2 C5:2 D5 E5 F5:2 A5:2 D6:2 C6 A5 G5:2 F5 E5 D5 C5 D5:4",
  ),
  song(
    "alegria",
    "Ode à Alegria",
    132,
    "E5 E5 F5 G5 G5 F5 E5 D5 C5 C5 D5 E5 E5:1.5 D5:0.5 D5:2 E5 E5 F5 G5 G5 F5 E5 D5 C5 C5 D5 E5 D5:1.5 C5:0.5 C5:2",
  ),
  song(
    "estrelinha",
    "Brilha, Brilha, Estrelinha",
    120,
    "C5 C5 G5 G5 A5 A5 G5:2 F5 F5 E5 E5 D5 D5 C5:2 G5 G5 F5 F5 E5 E5 D5:2 C5 C5 G5 G5 A5 A5 G5:2 F5 F5 E5 E5 " +
      "D5 D5 C5:2",
  ),
  song(
    "sino",
    "Bate o Sino",
    160,
    "E5 E5 E5:2 E5 E5 E5:2 E5 G5 C5:1.5 D5:0.5 E5:4 F5 F5 F5:1.5 F5:0.5 F5 E5 E5 E5:0.5 E5:0.5 E5 D5 D5 E5 " +
      "D5:2 G5:2 E5 E5 E5:2 E5 E5 E5:2 E5 G5 C5:1.5 D5:0.5 E5:4 F5 F5 F5:1.5 F5:0.5 F5 E5 E5 E5:0.5 E5:0.5 G5 " +
      "G5 F5 D5 C5:4",
    "xmas",
  ),
  {
    id: "samba",
    name: "Samba do Bongô",
    bpm: 104,
    instrument: "bongo",
    notes: [
      [0, 0.5],
      [1, 0.5],
      [3, 0.5],
      [1, 0.5],
      [null, 0.5],
      [0, 0.5],
      [0, 0.25],
      [1, 0.25],
      [3, 0.5],
      [1, 0.5],
      [0, 0.5],
      [1, 0.5],
      [3, 0.5],
      [1, 0.5],
      [null, 0.5],
      [0, 0.5],
      [0, 0.25],
      [1, 0.25],
      [3, 0.5],
      [1, 0.5],
    ],
  },
  {
    id: "quatroacordes",
    name: "Os Quatro Acordes",
    bpm: 96,
    instrument: "guitar",
    notes: [
      [0, 2],
      [4, 2],
      [5, 2],
      [3, 2],
      [0, 2],
      [4, 2],
      [5, 2],
      [3, 1.5],
      [4, 0.5],
      [0, 2],
    ],
  },
];

export interface SongNote {
  /** A note index of the instrument, none for a rest. */
  note: number | null;
  ms: number;
}

const SHIFTS = [0, -12, 12, -24, 24];

/** The song as the instrument's own notes with their lengths, or null when it does not fit the instrument. */
export function songNotes(instrument: InstrumentId, song: SongbookEntry): SongNote[] | null {
  if (song.instrument && song.instrument !== instrument) return null;
  const beatMs = 60_000 / song.bpm;
  const spec = instrumentSpecs[instrument];
  if (spec.base === null) {
    if (song.notes.some(([index]) => index !== null && index >= spec.notes)) return null;
    return song.notes.map(([note, beats]) => ({ note, ms: beats * beatMs }));
  }
  const pitches = song.notes.flatMap(([midi]) => (midi === null ? [] : [midi]));
  const low = Math.min(...pitches);
  const high = Math.max(...pitches);
  const base = spec.base;
  const shift = SHIFTS.find((s) => low + s >= base && high + s < base + spec.notes);
  if (shift === undefined) return null;
  return song.notes.map(([midi, beats]) => ({
    note: midi === null ? null : midi + shift - base,
    ms: beats * beatMs,
  }));
}

export const songsFor = (instrument: InstrumentId, season: string | null): SongbookEntry[] =>
  songbook.filter(
    (entry) => (!entry.season || entry.season === season) && songNotes(instrument, entry) !== null,
  );
