// The keys in a room: steering, acting on the piece in reach or the door, the chat history, the bag and powers.
import { powerOfSlot, RoomKeys, type KeyLike } from "./room-input.ts";
import type { ScreenPieces } from "./screen-pieces.ts";
import type { ScreenPlay } from "./screen-play.ts";
import type { Panel, ScreenCore } from "./screen-state.ts";

export class ScreenKeys {
  readonly #keys = new RoomKeys();

  constructor(
    private readonly core: ScreenCore,
    private readonly pieces: ScreenPieces,
    private readonly play: ScreenPlay,
    private readonly togglePanel: (panel: Panel) => void,
  ) {}

  get on(): boolean {
    const s = this.core.get();
    return (
      s.entered && !s.decorating && s.panel !== "music" && s.panel !== "stand" && s.visit !== "create-cat"
    );
  }

  /** A key press; answers whether the screen used it (so the page's default is prevented). */
  down(event: KeyLike): boolean {
    if (!this.on) return false;
    const command = this.#keys.down(event);
    if (!command) return false;
    const world = this.core.world();
    switch (command.kind) {
      case "steer":
        world?.steer(command.x, command.y);
        return true;
      case "act":
        if (!this.pieces.actNearby(false)) world?.useDoor();
        return true;
      case "history":
        this.core.set({ historyShown: this.core.get().view.chat.length > 0 });
        return true;
      case "speak":
        return true;
      case "inventory":
        this.togglePanel("bag");
        return true;
      case "power": {
        const power = powerOfSlot(this.play.powers(), command.slot);
        if (power) this.play.castPower(power);
        return true;
      }
      case "space": {
        const powers = this.play.powers();
        if (!this.core.get().hovered && powers.length === 0) return false;
        if (!this.pieces.actNearby(true) && powers[0]) this.play.castPower(powers[0]);
        return true;
      }
    }
  }

  up(event: Pick<KeyLike, "key">): void {
    const command = this.#keys.up(event);
    if (!command) return;
    if (command.kind === "steer") this.core.world()?.steer(command.x, command.y);
    if (command.kind === "history") this.core.set({ historyShown: false });
  }

  /** Lets go of the keys held: the cat stops if it was steered. */
  release(world: { steer(x: number, y: number): void } | null): void {
    if (this.#keys.release()) world?.steer(0, 0);
  }
}
