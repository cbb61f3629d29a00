// The instrument panel: the computer keyboard and on-screen keys play the instrument's notes, and the songbook
// plays a chosen song by itself. What a played note does (sound, label, message) is the caller's `onPlay`.
import { useEffect, useMemo, useRef, useState } from "react";
import { instrumentSpecs } from "../core/catalogues.ts";
import type { InstrumentId } from "../core/enums.ts";
import { songNotes, songsFor, type SongbookEntry } from "../songbook.ts";
import { StageCard } from "../ui/StageCard.tsx";
import {
  HEARD,
  helpLines,
  inTextField,
  isBlackKey,
  keyForNote,
  noteForKey,
  noteLabel,
  panelNotes,
  pianoKeyLeft,
  searchSongs,
  SongPlayer,
  type SongTimers,
} from "./instrument-keys.ts";

const PRESS_MS = 140;
const browserTimers: SongTimers = {
  now: () => performance.now(),
  setTimeout: (callback, ms) => window.setTimeout(callback, ms),
  clearTimeout: (timer) => window.clearTimeout(timer as number),
};

export interface InstrumentPanelProps {
  instrument: InstrumentId;
  season: string | null;
  letters: boolean;
  onLetters(letters: boolean): void;
  onPlay(note: number): void;
  onClose(): void;
  /** The song timer's clock and timeouts (tests). */
  timers?: SongTimers;
}

export function InstrumentPanel({
  instrument,
  season,
  letters,
  onLetters,
  onPlay,
  onClose,
  timers = browserTimers,
}: InstrumentPanelProps) {
  const [held, setHeld] = useState<ReadonlySet<number>>(new Set());
  const [flashed, setFlashed] = useState<ReadonlyMap<number, number>>(new Map());
  const [songOpen, setSongOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [playing, setPlaying] = useState<SongbookEntry | null>(null);
  const player = useMemo(() => new SongPlayer(timers), [timers]);
  const latest = useRef({ onPlay, onClose });
  useEffect(() => {
    latest.current = { onPlay, onClose };
  });
  const flashTimers = useRef(new Set<number>());

  const flash = (note: number, ms: number) => {
    setFlashed((map) => new Map(map).set(note, (map.get(note) ?? 0) + 1));
    const timer = window.setTimeout(() => {
      flashTimers.current.delete(timer);
      setFlashed((map) => {
        const next = new Map(map);
        const count = (next.get(note) ?? 1) - 1;
        if (count <= 0) next.delete(note);
        else next.set(note, count);
        return next;
      });
    }, ms);
    flashTimers.current.add(timer);
  };

  const stopSong = () => {
    player.stop();
    setPlaying(null);
  };

  useEffect(() => {
    const timersHeld = flashTimers.current;
    return () => {
      player.stop();
      for (const timer of timersHeld) window.clearTimeout(timer);
    };
  }, [player]);

  // the key map follows the instrument; a held key from another instrument is forgotten
  useEffect(() => {
    const down = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        latest.current.onClose();
        return;
      }
      if (event.ctrlKey || event.metaKey || event.altKey || inTextField(event.target)) return;
      const note = noteForKey(instrument, event.key);
      if (note === null) return;
      event.preventDefault();
      if (event.repeat) return;
      player.stop();
      setPlaying(null);
      latest.current.onPlay(note);
      setHeld((set) => new Set(set).add(note));
    };
    const up = (event: KeyboardEvent) => {
      const note = noteForKey(instrument, event.key);
      if (note === null) return;
      setHeld((set) => {
        const next = new Set(set);
        next.delete(note);
        return next;
      });
    };
    document.addEventListener("keydown", down);
    document.addEventListener("keyup", up);
    return () => {
      document.removeEventListener("keydown", down);
      document.removeEventListener("keyup", up);
      setHeld(new Set());
    };
  }, [instrument, player]);

  const press = (note: number) => {
    stopSong();
    onPlay(note);
    flash(note, PRESS_MS);
  };

  const playSong = (song: SongbookEntry) => {
    if (playing?.id === song.id) {
      stopSong();
      return;
    }
    const notes = songNotes(instrument, song);
    if (!notes || notes.length === 0) return;
    setPlaying(song);
    setSongOpen(false);
    player.play(
      notes,
      (note, shown) => {
        if (note === null) return;
        latest.current.onPlay(note);
        flash(note, shown);
      },
      () => setPlaying(null),
    );
  };

  const close = () => {
    stopSong();
    onClose();
  };

  const songs = songsFor(instrument, season);
  const shown = searchSongs(songs, query);
  const pitched = instrumentSpecs[instrument].base !== null;
  const pressed = (note: number) => held.has(note) || flashed.has(note);
  const notes = panelNotes(instrument);

  return (
    <StageCard
      label={instrumentSpecs[instrument].name}
      className="bottom-3 left-1/2 z-20 flex max-w-[calc(100%-24px)] -translate-x-1/2 flex-col gap-2 rounded-xl p-3"
    >
      <header className="flex items-center gap-2">
        <h2 className="mr-auto text-[15px] font-semibold">{instrumentSpecs[instrument].name}</h2>
        <button
          type="button"
          title="Tocar uma música da cartilha"
          className="m2-press rounded-md px-2 py-1 text-xs font-semibold"
          onClick={() => (playing ? stopSong() : setSongOpen((open) => !open))}
        >
          {playing ? playing.name : "Músicas"}
        </button>
        {pitched && (
          <button
            type="button"
            title="Trocar o nome das notas"
            className="m2-press rounded-md px-2 py-1 text-xs font-semibold"
            onClick={() => onLetters(!letters)}
          >
            {letters ? "C D E" : "Dó Ré Mi"}
          </button>
        )}
        <button
          type="button"
          title="Parar de tocar (Esc)"
          className="m2-press flex items-center gap-1 rounded-md px-2 py-1 text-xs font-semibold"
          onClick={close}
        >
          Fechar <kbd className="rounded bg-black/30 px-1 text-[10px]">Esc</kbd>
        </button>
      </header>

      {songOpen && (
        <div className="flex max-h-56 flex-col gap-1 overflow-y-auto rounded-lg bg-black/20 p-2">
          <input
            aria-label="Buscar música"
            placeholder="Buscar música…"
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            className="rounded-md bg-[#14101cdd] px-2 py-1 text-sm text-white placeholder:text-white/60"
          />
          <div className="text-xs opacity-70">{`Cartilha de músicas · ${shown.length}/${songs.length}`}</div>
          {shown.length === 0 && <div className="text-xs">Nada com esse nome.</div>}
          {shown.map((song) => (
            <button
              key={song.id}
              type="button"
              title={playing?.id === song.id ? "Parar" : `Tocar ${song.name}: o instrumento toca sozinho`}
              className="m2-press rounded-md px-2 py-1 text-left text-sm"
              onClick={() => playSong(song)}
            >
              {song.name}
            </button>
          ))}
        </div>
      )}

      {instrument === "keys" ? (
        <div
          className="relative"
          style={{ height: 112, width: notes.filter((n) => !isBlackKey(n)).length * 30 - 1 }}
        >
          {notes
            .filter((note) => !isBlackKey(note))
            .map((note) => (
              <PianoKey key={note} note={note} letters={letters} pressed={pressed(note)} onPress={press} />
            ))}
          {notes.filter(isBlackKey).map((note) => (
            <PianoKey key={note} note={note} letters={letters} pressed={pressed(note)} onPress={press} />
          ))}
        </div>
      ) : (
        <div className="flex max-w-[560px] flex-wrap justify-center gap-1.5">
          {notes.map((note) => (
            <NoteButton
              key={note}
              instrument={instrument}
              note={note}
              letters={letters}
              pressed={pressed(note)}
              onPress={press}
            />
          ))}
        </div>
      )}

      <p className="text-xs opacity-80">{helpLines[instrument] + HEARD}</p>
    </StageCard>
  );
}

function PianoKey({
  note,
  letters,
  pressed,
  onPress,
}: {
  note: number;
  letters: boolean;
  pressed: boolean;
  onPress(note: number): void;
}) {
  const black = isBlackKey(note);
  const key = keyForNote("keys", note);
  return (
    <button
      type="button"
      aria-label={noteLabel("keys", note, letters)}
      aria-pressed={pressed}
      data-note={note}
      onPointerDown={(event) => {
        event.preventDefault();
        onPress(note);
      }}
      className="absolute top-0 flex flex-col items-center justify-end rounded-b-[3px] pb-1 text-[9px] font-semibold"
      style={{
        left: pianoKeyLeft(note),
        width: black ? 20 : 29,
        height: black ? 64 : 112,
        zIndex: black ? 1 : 0,
        background: pressed ? "var(--m2-accent, #b48cff)" : black ? "#16131b" : "#f3efe6",
        color: black ? "#f3efe6" : "#1c1622",
        border: "1px solid #1c1622",
      }}
    >
      <span>{noteLabel("keys", note, letters)}</span>
      {key && <span className="opacity-60">{key.toUpperCase()}</span>}
    </button>
  );
}

const buttonShape: Record<
  Exclude<InstrumentId, "keys">,
  { width: number; height: number; round: boolean }
> = {
  bongo: { width: 72, height: 72, round: true },
  ocarina: { width: 44, height: 44, round: true },
  guitar: { width: 58, height: 52, round: false },
};

function NoteButton({
  instrument,
  note,
  letters,
  pressed,
  onPress,
}: {
  instrument: InstrumentId;
  note: number;
  letters: boolean;
  pressed: boolean;
  onPress(note: number): void;
}) {
  const shape = buttonShape[instrument as Exclude<InstrumentId, "keys">];
  const key = keyForNote(instrument, note);
  return (
    <button
      type="button"
      aria-label={noteLabel(instrument, note, letters)}
      aria-pressed={pressed}
      data-note={note}
      onPointerDown={(event) => {
        event.preventDefault();
        onPress(note);
      }}
      className="flex flex-col items-center justify-center text-[11px] font-semibold"
      style={{
        width: shape.width,
        height: shape.height,
        borderRadius: shape.round ? "50%" : 8,
        background: pressed ? "var(--m2-accent, #b48cff)" : "#2a2434",
        color: "#f3efe6",
        border: "1px solid #1c1622",
      }}
    >
      <span>{noteLabel(instrument, note, letters)}</span>
      {key && <span className="text-[9px] opacity-60">{key.toUpperCase()}</span>}
    </button>
  );
}
