// The sounds section of the gallery: a button for every instrument and effect, to listen to once, and an offline
// render of any of them for the tests to measure.
import { instrumentSpecs } from "../core/catalogues.ts";
import type { InstrumentId } from "../core/enums.ts";
import { GameSounds, type AudioPorts } from "../sounds/game-sounds.ts";

type Play = (sounds: GameSounds) => void;

const instruments: InstrumentId[] = ["keys", "ocarina", "bongo", "guitar"];

/** Every sound by name: each instrument's notes (a few of them) and every effect. */
export function soundCatalogue(): Record<string, Play> {
  const list: Record<string, Play> = {};
  for (const instrument of instruments) {
    const count = Math.min(
      instrumentSpecs[instrument].notes,
      instrumentSpecs[instrument].base === null ? 8 : 13,
    );
    for (let note = 0; note < count; note++)
      list[`${instrument}-${note}`] = (s) => s.playNote(instrument, note, true);
  }
  list["power-swing"] = (s) => s.powerSwingSound(true);
  list.shield = (s) => s.shieldSound(true);
  list.summon = (s) => s.summonSound(true);
  list.shadows = (s) => s.shadowsSound(true);
  list.hit = (s) => s.hitSound(false);
  list.kill = (s) => s.hitSound(true);
  list["meteor-warning"] = (s) => s.meteorWarningSound();
  list.beam = (s) => s.beamSound();
  list.pulse = (s) => s.pulseSound();
  list.blow = (s) => s.blowSound();
  list.warp = (s) => s.warpSound(true);
  return list;
}

export interface SoundProbe {
  peak: number;
  rms: number;
  /** The strongest frequency between 50 and 2,000 Hz, by a scan of the signal's correlation. */
  frequency: number;
}

/** Renders one sound offline at 48 kHz for `seconds` and measures it. */
export async function probeSound(name: string, seconds = 1.5): Promise<SoundProbe> {
  const rate = 48_000;
  const offline = new OfflineAudioContext(1, Math.round(rate * seconds), rate);
  const ports: AudioPorts = {
    createContext: () => offline as unknown as ReturnType<AudioPorts["createContext"]>,
    setTimer: () => 0,
    clearTimer: () => undefined,
    setTimeout: () => 0,
  };
  const sounds = new GameSounds(ports, false);
  soundCatalogue()[name](sounds);
  const buffer = await offline.startRendering();
  const data = buffer.getChannelData(0);
  let peak = 0;
  let sum = 0;
  for (const v of data) {
    peak = Math.max(peak, Math.abs(v));
    sum += v * v;
  }
  // the period with the best autocorrelation over 0.2 s after the attack
  const from = Math.round(0.05 * rate);
  const length = Math.round(0.2 * rate);
  let best = 0;
  let lag = 0;
  for (let l = Math.round(rate / 2000); l <= Math.round(rate / 50); l++) {
    let c = 0;
    for (let i = from; i < from + length; i++) c += data[i] * data[i + l];
    if (c > best) {
      best = c;
      lag = l;
    }
  }
  return { peak, rms: Math.sqrt(sum / data.length), frequency: lag ? rate / lag : 0 };
}

/** The buttons people press to hear each sound once. */
export function soundSection(host: HTMLElement): void {
  const section = document.createElement("section");
  const heading = document.createElement("h2");
  heading.textContent = "Sons do jogo";
  const text = document.createElement("p");
  text.textContent = "Cada instrumento e cada efeito, tocados como o próprio gato toca.";
  const row = document.createElement("div");
  row.style.display = "flex";
  row.style.flexWrap = "wrap";
  row.style.gap = "4px";
  const sounds = new GameSounds(undefined, false);
  for (const [name, play] of Object.entries(soundCatalogue())) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = name;
    button.dataset.sound = name;
    button.addEventListener("click", () => {
      sounds.unlock();
      play(sounds);
    });
    row.append(button);
  }
  const music = document.createElement("button");
  music.type = "button";
  music.textContent = "masmorra: tocar / parar";
  music.addEventListener("click", () =>
    sounds.musicPlaying ? sounds.stopDungeonMusic() : sounds.startDungeonMusic(),
  );
  row.append(music);
  section.append(heading, text, row);
  host.append(section);
}
