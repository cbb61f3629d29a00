// The gallery's fight: a dungeon hall's floor with the boss, monsters, minions and powers at fixed instants, the
// random source seeded, so that effect frames can be held against their goldens.
import type { CatLook } from "../core/records.ts";
import { ArenaLayer } from "../fight/arena-layer.ts";
import { catFrame, catSprite } from "../look/cat-cache.ts";
import { catFoot } from "../look/cat-sprite.ts";
import { roomFloor } from "../render/floors.ts";
import { roomGeometry } from "../render/iso.ts";
import type { FightView } from "../world/game-world.ts";
import type { Facing } from "../world/motion.ts";

const look = (outfit: CatLook["outfit"]): CatLook => ({
  fur: "gray",
  pattern: "tabby",
  eyes: "yellow",
  hat: "none",
  outfit,
  eyeShape: "round",
  ears: "pointy",
  tail: "plain",
  collar: "none",
});

/** A small seeded generator (mulberry32). */
function seeded(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Milliseconds after the boss rises at which the gallery shows the fight: a blow's late warning, then the blow. */
export const FIGHT_INSTANTS = [2_700, 3_150] as const;

/** Draws the fight as it stands `at` ms into it, stepping the state there at 60 frames a second. */
export function drawFightScene(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  at: number,
): void {
  const geometry = roomGeometry("hall");
  const clock = { t: 0 };
  const cats: { userId: string; x: number; y: number; facing: Facing; look: CatLook }[] = [
    { userId: "me", x: 6, y: 9, facing: "se", look: look("shadow") },
    { userId: "ana", x: 11, y: 6, facing: "sw", look: look("monarch") },
    { userId: "bia", x: 12, y: 12, facing: "nw", look: look("none") },
  ];
  const view: FightView = {
    now: () => clock.t,
    geometry: () => geometry,
    land: () => 0,
    canStandOn: (x, y) => x >= 0 && y >= 0 && x < geometry.cols && y < geometry.rows,
    arrivalNear: (tile) => tile,
    cat: (id) => cats.find((cat) => cat.userId === id) ?? null,
    cats: () => cats,
    placeSelf: () => undefined,
  };
  const layer = new ArenaLayer({ world: view, selfId: "me", now: () => clock.t, random: seeded(7) });
  layer.setDanger(true);
  layer.setGate("open");
  layer.setMonsters(
    [
      { id: "z", kind: "zombie", x: 8, y: 10, seed: 11, age: 1500, life: 60 },
      { id: "s", kind: "slime", x: 4, y: 12, seed: 12, age: 900, life: 40 },
      { id: "k", kind: "skeleton", x: 13, y: 9, seed: 13, age: 2200, life: 20 },
    ],
    { id: "boss", x: 9, y: 5, seed: 5, age: 0, life: 1200 },
  );
  const step = (until: number) => {
    while (clock.t < until) {
      clock.t = Math.min(until, clock.t + 1000 / 60);
      layer.update(1 / 60, clock.t);
    }
  };
  step(at - 500);
  layer.cast("ana", "summon", 99);
  step(at - 200);
  layer.cast("me", "wave", 1);
  layer.hurtMonsters([{ id: "z", life: 35, damage: 25 }], "me");
  layer.hurtMonsters([{ id: "k", life: 0, damage: 105 }], "ana");
  step(at);
  const now = clock.t;
  const offset = {
    x: Math.round((width - geometry.width) / 2),
    y: Math.round((height - geometry.height) / 2),
  };
  ctx.fillStyle = "#0b0812";
  ctx.fillRect(0, 0, width, height);
  ctx.drawImage(roomFloor(geometry, false, "night", true).canvas, offset.x, offset.y);
  ctx.save();
  ctx.translate(offset.x, offset.y);
  layer.underActors(ctx, now);
  const actors = [...layer.actors(now)];
  for (const cat of cats) {
    const pose = layer.catPose(cat.userId, now);
    const flip = cat.facing === "sw" || cat.facing === "nw";
    const back = cat.facing === "ne" || cat.facing === "nw";
    const image = catSprite(
      cat.look,
      "stand",
      back,
      flip,
      false,
      catFrame(now, false),
      pose?.weapon ?? false,
    );
    const foot = catFoot(flip);
    const c = geometry.tileCenter(cat.x, cat.y);
    actors.push({
      depth: cat.x + cat.y + 0.5,
      draw: (g) =>
        g.drawImage(image.canvas, Math.round(c.x) - foot.x + (pose?.dx ?? 0), Math.round(c.y) - foot.y),
    });
  }
  actors.sort((a, b) => a.depth - b.depth);
  for (const actor of actors) actor.draw(ctx);
  layer.afterActors(ctx, now);
  layer.overFlashes(ctx, now);
  ctx.restore();
}
