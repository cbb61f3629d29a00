// The outfit's powers in four numbered slots, with a sweep over a slot while its power cools down.
import type { PowerId } from "../core/enums.ts";
import { powers as powerRecords } from "../powers/registry.ts";
import { bottomRowPlace } from "../screen/stage-layout.ts";

export const slotLabel = (power: PowerId, slot: number): string =>
  `${powerRecords[power].name} (${slot === 1 ? "1 ou Espaço" : slot})`;

export function SkillBar({
  powers,
  castAt,
  onCast,
}: {
  powers: readonly PowerId[];
  castAt: Partial<Record<PowerId, number>>;
  onCast(power: PowerId): void;
}) {
  return (
    <div
      className="absolute bottom-12 z-10 flex justify-center gap-1.5"
      style={bottomRowPlace("194px")}
      data-testid="skill-bar"
    >
      {[1, 2, 3, 4].map((slot) => {
        const power = powers[slot - 1];
        if (!power)
          return (
            <div
              key={slot}
              title={
                powers.length === 0
                  ? "Seu traje não tem skill. Trajes com poder ficam em Meu gato."
                  : undefined
              }
              className="relative flex h-11 w-11 items-end justify-start rounded-md bg-[#14101c99] p-0.5 text-[10px] text-white opacity-40"
            >
              {slot}
            </div>
          );
        const { icon: Icon, cooldownMs } = powerRecords[power];
        const label = slotLabel(power, slot);
        const at = castAt[power];
        return (
          <button
            key={slot}
            type="button"
            aria-label={label}
            title={label}
            className="m2-press relative flex h-11 w-11 flex-col items-center justify-center overflow-hidden rounded-md bg-[#14101cdd] text-white"
            onClick={() => onCast(power)}
          >
            <Icon size={18} aria-hidden />
            <span className="absolute bottom-0 left-0.5 text-[10px]">{slot}</span>
            {at !== undefined && (
              <span key={at} className="mv-skill-cool" style={{ animationDuration: `${cooldownMs}ms` }} />
            )}
          </button>
        );
      })}
    </div>
  );
}
