// The instrument panel's rules apart from React: which computer key plays which note, the notes' names, the
// songbook's search and a song played by itself on a timer that does not drift.
import { instrumentSpecs, noteLetters, noteNames } from "../core/catalogues.ts";
import type { InstrumentId } from "../core/enums.ts";
import type { SongbookEntry, SongNote } from "../songbook.ts";

function mapOf(...rows: [string, readonly number[]][]): ReadonlyMap<string, number> {
  const map = new Map<string, number>();
  for (const [keys, notes] of rows) [...keys].forEach((key, i) => map.set(key, notes[i]!));
  return map;
}

const maps: Record<InstrumentId, ReadonlyMap<string, number>> = {
  keys: mapOf(["asdfghjklç", [0, 2, 4, 5, 7, 9, 11, 12, 14, 16]], ["wetyuop", [1, 3, 6, 8, 10, 13, 15]]),
  ocarina: mapOf(["zxcvbasdfghjklqwer", [0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24, 26, 28, 29]]),
  bongo: mapOf(["asdf", [0, 1, 2, 3]], ["hjkl", [0, 1, 2, 3]]),
  guitar: mapOf(["asdfghjk", [0, 1, 2, 3, 4, 5, 6, 7]], ["12345678", [0, 1, 2, 3, 4, 5, 6, 7]]),
};

/** The note a key plays on an instrument (keys compared in lower case), or null. */
export const noteForKey = (instrument: InstrumentId, key: string): number | null =>
  maps[instrument].get(key.toLowerCase()) ?? null;

/** The first key that plays a note, shown on its key cap. */
export function keyForNote(instrument: InstrumentId, note: number): string | null {
  for (const [key, n] of maps[instrument]) if (n === note) return key;
  return null;
}

export const helpLines: Record<InstrumentId, string> = {
  keys: "Teclas A S D F G H J K L Ç (brancas) e W E T Y U O P (pretas). Ou clique.",
  ocarina: "Teclas Z X C V B A S D F G H J K L e Q W E R, do grave pro agudo.",
  bongo: "A e S nos tambores, D e F na borda (ou H J K L).",
  guitar: "Um acorde por tecla: A S D F G H J K, ou 1 a 8.",
};
export const HEARD = " Quem está aqui ouve e vê as notas.";

/** The notes the panel shows: the piano's 25, the ocarina's 18 keyed ones, every pad or chord. */
export function panelNotes(instrument: InstrumentId): number[] {
  if (instrument === "ocarina") return [...new Set(maps.ocarina.values())];
  return Array.from({ length: instrumentSpecs[instrument].notes }, (_, i) => i);
}

const pitchClass = (instrument: InstrumentId, note: number): number | null => {
  const base = instrumentSpecs[instrument].base;
  return base === null ? null : (((base + note) % 12) + 12) % 12;
};

/** A note's name: the pad or chord label, or the pitch in solfège or letters. */
export function noteLabel(instrument: InstrumentId, note: number, letters: boolean): string {
  const pc = pitchClass(instrument, note);
  if (pc === null) return instrumentSpecs[instrument].labels?.[note] ?? "?";
  return letters ? noteLetters[pc] : noteNames[pc];
}

export const isBlackKey = (note: number): boolean => [1, 3, 6, 8, 10].includes(pitchClass("keys", note)!);

/** The piano's left edge of a key: white keys 30 px apart, black ones centred on the border after the whites below. */
export function pianoKeyLeft(note: number): number {
  let whites = 0;
  for (let n = 0; n < note; n++) if (!isBlackKey(n)) whites++;
  return isBlackKey(note) ? whites * 30 - 10 : whites * 30;
}

const folded = (text: string): string =>
  text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase();

/** Songs whose name holds the query, both in lower case without diacritics. */
export function searchSongs(songs: readonly SongbookEntry[], query: string): SongbookEntry[] {
  const q = folded(query.trim());
  return q ? songs.filter((song) => folded(song.name).includes(q)) : [...songs];
}

export interface SongTimers {
  now(): number;
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
}

/**
 * Plays a song's notes: each step is timed from the start and the lengths before it, so a late timer shortens the
 * next wait instead of pushing every later note back.
 */
export class SongPlayer {
  #timer: unknown = null;
  #playing = false;

  constructor(private readonly timers: SongTimers) {}

  get playing(): boolean {
    return this.#playing;
  }

  play(
    notes: readonly SongNote[],
    step: (note: number | null, shownMs: number) => void,
    done: () => void,
  ): void {
    this.stop();
    if (notes.length === 0) return;
    this.#playing = true;
    const start = this.timers.now();
    let elapsed = 0;
    let k = 0;
    const next = () => {
      this.#timer = null;
      if (k >= notes.length) {
        this.#playing = false;
        done();
        return;
      }
      const { note, ms } = notes[k++]!;
      step(note, Math.min(0.8 * ms, 420));
      elapsed += ms;
      this.#timer = this.timers.setTimeout(next, Math.max(0, start + elapsed - this.timers.now()));
    };
    next();
  }

  stop(): void {
    if (this.#timer !== null) this.timers.clearTimeout(this.#timer);
    this.#timer = null;
    this.#playing = false;
  }
}

/** Whether a key press comes from a place where the user types. */
export function inTextField(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).closest !== "function") return false;
  const element = target as HTMLElement;
  if (element.isContentEditable) return true;
  return !!element.closest("input, textarea, select, [contenteditable='true']");
}
