// The room's pieces as the user meets them: using and inspecting them, walking up to a keeper to talk, the piece
// in reach, and the story's places reached.
import { furnitureCatalog } from "../core/catalogues.ts";
import type { RoomItem } from "../core/records.ts";
import { currentStep, noteStoneAt } from "../core/story.ts";
import { noteLabel } from "../world/overlay.ts";
import { interactionOf, nearbyPiece, PENDING_MS, REACH, STORY_REACH } from "./screen-rules.ts";
import type { ScreenCore } from "./screen-state.ts";

interface Pending {
  itemId: string;
  until: number;
}

export class ScreenPieces {
  #pendingKeeper: Pending | null = null;
  #pendingStory: Pending | null = null;
  #signpostTalked = false;

  /** `talked` follows a dialogue opened: the lobby's marks depend on it. */
  constructor(
    private readonly core: ScreenCore,
    private readonly talked: () => void,
  ) {}

  /** The lobby's signpost has been talked to. */
  get signpostTalked(): boolean {
    return this.#signpostTalked;
  }

  interactive(): readonly RoomItem[] {
    return this.core.mine() ? (this.core.home()?.items ?? []) : this.core.get().view.items;
  }

  #besideAndWalk(itemId: string): void {
    const world = this.core.world();
    const beside = world?.besideFor(itemId);
    if (beside) world!.walkSelf(beside.x, beside.y);
  }

  use(piece: RoomItem): void {
    this.core.set({ selectedId: piece.id, carried: null });
    if (furnitureCatalog[piece.kind].instrument) {
      this.#besideAndWalk(piece.id);
      this.core.ports.sounds.unlock();
      this.core.set({ panel: "music" });
    } else this.core.set({ panel: "station" });
  }

  inspect(piece: RoomItem): void {
    const { ports } = this.core;
    const room = this.core.get().room;
    const stone = noteStoneAt(room, piece.id);
    if (stone) {
      ports.sounds.unlock();
      ports.sounds.playNote(stone.instrument, stone.note, true);
      const order = ["primeira", "segunda", "terceira"][stone.order] ?? "outra";
      this.core.notify(`A ${order} pedra canta: ${noteLabel(stone.instrument, stone.note)}`);
      const home = this.core.home();
      const step = home ? currentStep(home.story) : null;
      if (ports.story && step?.kind === "touch" && step.place === room && step.items?.includes(piece.id))
        this.goAct(piece.id);
      return;
    }
    const stand = furnitureCatalog[piece.kind].stand;
    if (stand) {
      const keeper = this.core
        .get()
        .view.items.find(
          (item) => furnitureCatalog[item.kind].npc && furnitureCatalog[item.kind].stand === stand,
        );
      if (keeper) this.talkTo(keeper);
      return;
    }
    this.core.set({ selectedId: piece.id, panel: "inspect" });
  }

  goAct(itemId: string): void {
    this.#besideAndWalk(itemId);
    this.#pendingStory = { itemId, until: this.core.ports.now() + PENDING_MS };
  }

  talkTo(keeper: RoomItem): void {
    const at = this.core.world()?.selfPosition();
    if (at && Math.hypot(keeper.x - at.x, keeper.y - at.y) <= REACH) {
      this.openDialogue(keeper);
      return;
    }
    this.#besideAndWalk(keeper.id);
    this.#pendingKeeper = { itemId: keeper.id, until: this.core.ports.now() + PENDING_MS };
  }

  openDialogue(keeper: RoomItem): void {
    this.#pendingKeeper = null;
    if (keeper.kind === "npcguide") this.#signpostTalked = true;
    this.core.set({ selectedId: keeper.id, keeper: keeper.id, panel: "stand" });
    this.talked();
  }

  /** The piece in reach, and the keeper walked to once it is. */
  nearbyCheck(): void {
    const world = this.core.world();
    const s = this.core.get();
    if (!world || !s.entered) return;
    const items = this.interactive();
    if (items.length === 0) return;
    const near = nearbyPiece(items, world.selfPosition());
    if (near?.id !== s.hovered?.id) this.core.set({ hovered: near });
    const pending = this.#pendingKeeper;
    if (pending && pending.until < this.core.ports.now()) this.#pendingKeeper = null;
    else if (pending) {
      // the keeper walked to opens its dialogue once in reach, even when a bench or a lamp is nearer
      const keeper = items.find((item) => item.id === pending.itemId);
      const at = world.selfPosition();
      if (keeper && at && Math.hypot(keeper.x - at.x, keeper.y - at.y) <= REACH) this.openDialogue(keeper);
    }
  }

  /** Tells the service of the story's pieces the own cat has reached. */
  storyCheck(): void {
    const { ports } = this.core;
    const world = this.core.world();
    const s = this.core.get();
    if (!world || !s.entered || !ports.story) return;
    const at = world.selfPosition();
    if (!at) return;
    const now = ports.now();
    const ids: string[] = [];
    const target = this.#pendingStory;
    if (target && target.until >= now) ids.push(target.itemId);
    else this.#pendingStory = null;
    const home = this.core.home();
    const step = home ? currentStep(home.story) : null;
    if (step?.kind === "reach" && step.place === s.room && step.item) ids.push(step.item);
    for (const id of new Set(ids)) {
      const piece = s.view.items.find((item) => item.id === id);
      if (!piece || Math.hypot(piece.x - at.x, piece.y - at.y) > STORY_REACH) continue;
      ports.send({ t: "story:at", d: { itemId: id } });
      if (this.#pendingStory?.itemId === id) this.#pendingStory = null;
    }
  }

  /** E and Space: acts on the hovered piece; answers whether something was done. */
  actNearby(talkOnly: boolean): boolean {
    const piece = this.core.get().hovered;
    if (!piece) return false;
    const kind = interactionOf(piece);
    if (talkOnly && kind !== "talk") return false;
    switch (kind) {
      case "talk":
        this.openDialogue(piece);
        return true;
      case "sit":
        this.core.world()?.walkSelf(piece.x, piece.y);
        return true;
      case "light":
        this.core.ports.send({ t: "dravon:light", d: { itemId: piece.id } });
        return true;
      case "play":
      case "use":
        this.use(piece);
        return true;
      default:
        return false;
    }
  }
}
