// The training arena's controls: call monsters one by one, a horde or the boss, and clear the arena.
import { arenaBoss, arenaMonsters } from "../core/catalogues.ts";
import type { MonsterKind } from "../core/enums.ts";
import { ARENA_MONSTERS_MAX, HORDE_SIZE } from "../core/records.ts";
import { foeSprite } from "../fight/foe-sprites.ts";
import type { SpawnKind } from "../protocol/frames.ts";
import type { PixelCanvas } from "../look/pixel-canvas.ts";
import { ImageCanvas } from "../ui/PixelArt.tsx";
import { StageCard } from "../ui/StageCard.tsx";

const kinds: readonly MonsterKind[] = ["zombie", "slime", "skeleton"];
/** Where each monster's 24 × 24 picture starts in its first frame: its head and body, without the empty top. */
const pictureTop: Record<MonsterKind, number> = { zombie: 6, slime: 10, skeleton: 5 };
const pictures = new Map<MonsterKind, PixelCanvas>();
function picture(kind: MonsterKind): PixelCanvas {
  let image = pictures.get(kind);
  if (!image) pictures.set(kind, (image = foeSprite(kind, 0).crop(0, pictureTop[kind], 24, 24)));
  return image;
}
const button =
  "m2-press flex items-center gap-1.5 rounded-md bg-black/15 px-2 py-1 text-left text-xs font-semibold disabled:opacity-40";

export function ArenaPanel({
  count,
  armed,
  bossUp,
  onSpawn,
  onClear,
}: {
  count: number;
  armed: boolean;
  bossUp: boolean;
  onSpawn(kind: SpawnKind): void;
  onClear(): void;
}) {
  const full = count >= ARENA_MONSTERS_MAX;
  return (
    <StageCard label="Chamar bichos" className="right-3 top-3 z-10 flex w-56 flex-col gap-1.5 rounded-xl p-3">
      <header className="flex items-center justify-between text-sm font-semibold">
        <span>Chamar bichos</span>
        <span className="text-xs opacity-70">{`${count}/${ARENA_MONSTERS_MAX}`}</span>
      </header>
      {kinds.map((kind) => {
        const spec = arenaMonsters[kind];
        return (
          <button
            key={kind}
            type="button"
            disabled={full}
            title={`${spec.name}: ${spec.life} de vida`}
            className={button}
            onClick={() => onSpawn(kind)}
          >
            <ImageCanvas image={picture(kind)} width={24} height={24} />
            <span className="flex-1">{spec.name}</span>
            <span className="opacity-70">{spec.life}</span>
          </button>
        );
      })}
      <button
        type="button"
        disabled={full}
        title={`${HORDE_SIZE} bichos de uma vez`}
        className={button}
        onClick={() => onSpawn("horde")}
      >
        <span className="flex-1">Horda</span>
        <span className="opacity-70">{`×${HORDE_SIZE}`}</span>
      </button>
      <button
        type="button"
        disabled={bossUp}
        title={`${arenaBoss.name}: ${arenaBoss.life} de vida, e ele revida. O chão fica vermelho antes de cada golpe.`}
        className={button}
        onClick={() => onSpawn("boss")}
      >
        <span className="flex-1">Chefe</span>
        <span className="opacity-70">{arenaBoss.life}</span>
      </button>
      <button
        type="button"
        disabled={count === 0 && !bossUp}
        className="m2-press rounded-md px-2 py-1 text-xs ring-1 ring-current/20 disabled:opacity-40"
        onClick={onClear}
      >
        Limpar a arena
      </button>
      <p className="text-[11px] opacity-70">
        {armed
          ? "Use as skills do seu traje neles: 1, 2 ou Espaço."
          : "Seu traje não tem skill. Vista um traje com poder em Meu gato (Rei das Sombras, O gato do Gerald)."}
      </p>
    </StageCard>
  );
}
