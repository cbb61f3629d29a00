// What happened in the world, told on one typed channel: the screen subscribes and sends, plays and shows what it
// must; the world never calls back into its owner. The fight layer tells its moments on the same channel.
import type { RoomItem } from "../core/records.ts";
import type { ZoomView } from "./camera.ts";

export type WorldEvent =
  /** The own cat set off toward (x, y). */
  | { type: "walked"; x: number; y: number }
  /** The own cat went through a portal to (x, y). */
  | { type: "warped"; x: number; y: number }
  /** The own cat went through the cabin's door to (x, y). */
  | { type: "door"; x: number; y: number }
  /** A tile was clicked while the room is being decorated. */
  | { type: "decorate"; x: number; y: number }
  /** A station or an instrument was clicked. */
  | { type: "picked"; piece: RoomItem }
  /** A piece one cannot stand on was clicked. */
  | { type: "inspected"; piece: RoomItem }
  | { type: "zoomed"; view: ZoomView }
  /** The own user's hits on foes, for the service. */
  | { type: "hits"; hits: { id: string; damage: number }[] }
  | { type: "life"; life: number }
  /** The own cat fell and was put back at (x, y). */
  | { type: "fell"; x: number; y: number }
  /** The own cat reached the open gate. */
  | { type: "gate" }
  | { type: "boss"; event: string };

export type WorldListener = (event: WorldEvent) => void;

export class WorldEvents {
  readonly #listeners = new Set<WorldListener>();

  subscribe(listener: WorldListener): () => void {
    this.#listeners.add(listener);
    return () => void this.#listeners.delete(listener);
  }

  publish(event: WorldEvent): void {
    for (const listener of [...this.#listeners]) listener(event);
  }

  clear(): void {
    this.#listeners.clear();
  }
}
