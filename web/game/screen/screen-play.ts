// What the own cat does for the room to hear and see: the instrument's notes, speech and chat bubbles, and powers.
import { furnitureCatalog } from "../core/catalogues.ts";
import type { InstrumentId, PowerId } from "../core/enums.ts";
import { CARRIED_PREFIX } from "../core/records.ts";
import { playPowerSound, powerBook } from "../powers/registry.ts";
import { BubbleThrottle, NoteBucket, powerReady, SPEECH_CUT, strikeSeed } from "./screen-rules.ts";
import type { ScreenCore } from "./screen-state.ts";

export class ScreenPlay {
  readonly #bucket = new NoteBucket();
  readonly #throttle = new BubbleThrottle();

  constructor(private readonly core: ScreenCore) {}

  /** The instrument being played: the carried one, or the selected piece's while the panel is open. */
  playedInstrument(): InstrumentId | null {
    const { carried, selectedId, panel, view } = this.core.get();
    if (panel !== "music") return null;
    if (carried) return carried;
    const piece = selectedId ? view.items.find((item) => item.id === selectedId) : undefined;
    return (piece && furnitureCatalog[piece.kind].instrument) || null;
  }

  playCarried(instrument: InstrumentId): void {
    this.core.ports.sounds.unlock();
    this.core.set({ selectedId: null, carried: instrument, panel: "music" });
  }

  /** One note of the instrument being played, if the bucket has one. */
  sendNote(note: number): boolean {
    const { ports } = this.core;
    const { carried, selectedId, panel, view } = this.core.get();
    const piece =
      panel === "music" && selectedId ? view.items.find((item) => item.id === selectedId) : undefined;
    const instrument = carried ?? (piece ? furnitureCatalog[piece.kind].instrument : undefined);
    if (!instrument) return false;
    const itemId = carried ? CARRIED_PREFIX + carried : piece!.id;
    if (!this.#bucket.take(ports.now())) return false;
    ports.sounds.playNote(instrument, note, true);
    this.core.world()?.note(this.core.ownId(), itemId, instrument, note);
    ports.send({ t: "dravon:play", d: { itemId, note } });
    return true;
  }

  /** Speech: answers whether it was sent, so the box empties only then. */
  say(text: string): boolean {
    const trimmed = text.trim();
    if (!trimmed) return false;
    return this.core.ports.send({ t: "dravon:say", d: { text: trimmed.slice(0, SPEECH_CUT) } });
  }

  /** A chat message of someone in the room, as a bubble: at most one per user every 4 s. */
  chatBubble(userId: string, text: string): void {
    const world = this.core.world();
    if (!world || !this.core.get().entered) return;
    if (!this.#throttle.allow(userId, this.core.ports.now())) return;
    world.say(userId, text.slice(0, 120));
  }

  powers(): readonly PowerId[] {
    return powerBook.powersOf(this.core.home()?.look);
  }

  castPower(power: PowerId): void {
    const { ports } = this.core;
    const now = ports.now();
    if (!powerReady(power, this.core.get().castAt[power], now)) return;
    const seed = strikeSeed(ports.random);
    if (!this.core.world()?.cast(this.core.ownId(), power, seed)) return;
    this.core.set({ castAt: { ...this.core.get().castAt, [power]: now } });
    playPowerSound(ports.sounds, power, true);
    ports.send({ t: "dravon:strike", d: { power, seed } });
  }
}
