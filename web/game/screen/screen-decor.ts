// Decorate mode: the piece picked or the kind being placed, the clicks that place and move pieces, and saving them
// to the own cabin or, in builder mode, to the place shown.
import type { FurnitureKind } from "../core/enums.ts";
import type { RoomItem } from "../core/records.ts";
import { kindCounts, validateRoomItems } from "../core/rules.ts";
import { decorateClick } from "./room-input.ts";
import type { ScreenCore } from "./screen-state.ts";

export class ScreenDecor {
  #lastPlaceSave = 0;

  constructor(private readonly core: ScreenCore) {}

  toggle(): void {
    const decorating = !this.core.get().decorating;
    this.core.set({ decorating, selection: null, panel: null });
    this.apply();
  }

  pick(kind: FurnitureKind): void {
    const s = this.core.get().selection;
    this.core.set({ selection: s && "kind" in s && s.kind === kind ? null : { kind } });
    this.apply();
  }

  deselect(): void {
    this.core.set({ selection: null });
    this.apply();
  }

  /** Hands the world whether it decorates, and what is picked. */
  apply(): void {
    const { decorating, selection } = this.core.get();
    const decoratable = this.core.mine() || this.core.builderMode();
    this.core
      .world()
      ?.setDecorating(
        decorating && decoratable,
        selection && "id" in selection ? selection.id : null,
        selection && "kind" in selection ? selection.kind : null,
      );
  }

  /** The pieces the user may change: the home's in the own cabin, the room's in builder mode. */
  editable(): RoomItem[] | null {
    if (this.core.mine()) return this.core.home()?.items ?? null;
    return this.core.builderMode() ? this.core.get().view.items : null;
  }

  #validate(items: readonly RoomItem[]): boolean {
    const view = this.core.get().view;
    if (this.core.mine()) {
      const home = this.core.home();
      return !!home && validateRoomItems(items, home.inventory, home.layout, false, view.land) === null;
    }
    return validateRoomItems(items, kindCounts(items), view.layout ?? "cozy", true, view.land) === null;
  }

  clickAt(x: number, y: number): void {
    const outcome = decorateClick(this.core.get().selection, x, y, {
      items: this.editable(),
      home: this.core.mine() ? this.core.home() : null,
      now: Date.now(),
      random: this.core.ports.random,
      validate: (items) => this.#validate(items),
    });
    this.core.set({ selection: outcome.selection });
    this.apply();
    if (outcome.notice) this.core.notify(outcome.notice);
    if (outcome.save) void this.save(outcome.save);
  }

  async save(items: RoomItem[]): Promise<void> {
    const { store } = this.core.ports;
    if (this.core.mine()) {
      await store.saveRoom(items);
      return;
    }
    const room = this.core.get().room;
    const save = ++this.#lastPlaceSave;
    this.core.world()?.setItems(items);
    const ok = await store.savePlace(room, items);
    // only the newest save puts back, and what it puts back is what the service last sent for the room
    if (!ok && save === this.#lastPlaceSave && room === this.core.get().room)
      this.core.world()?.setItems(this.core.get().view.items);
  }

  resetPlace(): void {
    this.core.set({ selection: null });
    this.apply();
    void this.core.ports.store.resetPlace(this.core.get().room);
  }
}
