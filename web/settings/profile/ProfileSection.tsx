// "Perfil": the avatar frame and card frame the user shows, and the badges the staff gave them.
import { useEffect, useState } from "react";
import { api } from "../../core/api.ts";
import { failureText, ignoreFailure } from "../../core/failures.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import { AvatarFrame } from "../../shell/ui/cosmetics/AvatarFrame.tsx";
import {
  avatarFrames,
  cardFrames,
  findBadge,
  frameUnlocked,
  knownBadges,
} from "../../shell/ui/cosmetics/cosmetics.ts";
import { AnchorLabel, SectionHint } from "../frame/blocks.tsx";

type Grid = "decoration" | "cardFrame";

export function ProfileSection() {
  const { user } = useSession();
  const [decoration, setDecoration] = useState("none");
  const [cardFrame, setCardFrame] = useState("none");
  const [badges, setBadges] = useState<string[]>([]);
  const [saving, setSaving] = useState<string | null>(null);
  const [errors, setErrors] = useState<Record<Grid, string | null>>({ decoration: null, cardFrame: null });
  const userId = user?.id;

  useEffect(() => {
    if (!userId) return;
    let live = true;
    api.getProfile(userId).then((profile) => {
      if (!live) return;
      setDecoration(profile.decoration ?? "none");
      setCardFrame(profile.cardFrame ?? "none");
      setBadges(profile.badges);
    }, ignoreFailure("the choices stay at their defaults"));
    return () => {
      live = false;
    };
  }, [userId]);

  const save = async (grid: Grid, id: string) => {
    setSaving(id);
    setErrors((e) => ({ ...e, [grid]: null }));
    try {
      await api.updateProfile({ [grid]: id });
      if (grid === "decoration") setDecoration(id);
      else setCardFrame(id);
    } catch (failure) {
      setErrors((e) => ({ ...e, [grid]: failureText(failure) }));
    } finally {
      setSaving(null);
    }
  };

  if (!user) return null;
  const busy = saving !== null;

  return (
    <>
      <SectionHint hint="Deixe seu perfil com a sua cara. A moldura aparece em volta da sua foto no cartão." />
      <div className="flex flex-col gap-8">
        <div className="flex items-center gap-4 rounded-[var(--radius-lg)] bg-surface-1 p-4 ring-1 ring-line">
          <AvatarFrame id={decoration} size={64}>
            <Avatar name={user.name} image={user.image} size={64} />
          </AvatarFrame>
          <div>
            <div className="text-[16px] font-semibold">{user.name}</div>
            <div className="text-[12px] text-text-3">Prévia com a moldura escolhida.</div>
          </div>
        </div>

        <div>
          <AnchorLabel>Moldura do avatar</AnchorLabel>
          <div className="grid grid-cols-3 gap-2 sm:grid-cols-4" role="group" aria-label="Moldura do avatar">
            {avatarFrames.map((frame) => {
              const open = frameUnlocked(frame, badges);
              const chosen = decoration === frame.id;
              return (
                <button
                  key={frame.id}
                  type="button"
                  title={open ? frame.label : "Moldura exclusiva"}
                  aria-pressed={chosen}
                  disabled={busy}
                  className={`m2-press relative flex flex-col items-center gap-2 rounded-[var(--radius-lg)] bg-surface-2 px-2 pt-4 pb-2 disabled:cursor-not-allowed ${
                    chosen ? "ring-2 ring-accent" : "hover:bg-surface-3"
                  } ${open ? "" : "opacity-70"}`}
                  onClick={() => open && void save("decoration", frame.id)}
                >
                  {!open && <span className="absolute top-1 right-1.5 text-[11px]">🔒</span>}
                  {chosen && <span className="absolute top-1 left-1.5 text-[10px] text-accent">●</span>}
                  <AvatarFrame id={frame.id} size={38}>
                    <Avatar name={user.name} image={user.image} size={38} />
                  </AvatarFrame>
                  <span className="text-[11px] text-text-2">{frame.label}</span>
                </button>
              );
            })}
          </div>
          {errors.decoration && <p className="mt-2 text-[12px] text-danger">{errors.decoration}</p>}
        </div>

        <div>
          <AnchorLabel>Moldura do card</AnchorLabel>
          <p className="mb-3 text-[13px] text-text-2">
            Uma borda especial em volta do seu cartão de perfil inteiro.
          </p>
          <div className="grid grid-cols-2 gap-2 sm:grid-cols-3" role="group" aria-label="Moldura do card">
            {cardFrames.map((frame) => {
              const open = frameUnlocked(frame, badges);
              const chosen = cardFrame === frame.id;
              const painted = frame.border
                ? {
                    border: "2px solid transparent",
                    // The button's own tint over an opaque surface, so the gradient shows in the border alone.
                    background: `linear-gradient(var(--color-surface-2), var(--color-surface-2)) padding-box, linear-gradient(var(--color-surface-1, #141317), var(--color-surface-1, #141317)) padding-box, ${frame.border} border-box`,
                    boxShadow: frame.glow,
                  }
                : undefined;
              return (
                <button
                  key={frame.id}
                  type="button"
                  title={
                    open
                      ? frame.label
                      : `Só pra quem tem o selo ${findBadge(frame.badge)?.label ?? "exclusiva"}`
                  }
                  aria-pressed={chosen}
                  disabled={busy || !open}
                  style={painted}
                  className={`m2-press relative h-16 rounded-[var(--radius-lg)] bg-surface-2 px-2 text-[12px] font-semibold disabled:cursor-not-allowed ${
                    chosen ? "outline-2 outline-offset-2 outline-accent" : ""
                  } ${open ? "" : "opacity-60"}`}
                  onClick={() => void save("cardFrame", frame.id)}
                >
                  {!open && <span className="absolute top-1 right-1.5 text-[11px]">🔒</span>}
                  {chosen && <span className="absolute top-1 left-1.5 text-[10px] text-accent">●</span>}
                  {frame.emoji ? `${frame.emoji} ` : ""}
                  {frame.label}
                </button>
              );
            })}
          </div>
          {errors.cardFrame && <p className="mt-2 text-[12px] text-danger">{errors.cardFrame}</p>}
        </div>

        <div>
          <AnchorLabel>Seus selos</AnchorLabel>
          {badges.length === 0 ? (
            <p className="text-[13px] text-text-2">
              Você ainda não tem selos. Eles são concedidos pela equipe da Murvela. 🐾
            </p>
          ) : (
            <div className="flex flex-wrap gap-1.5">
              {knownBadges(badges).map((badge) => (
                <span
                  key={badge.id}
                  title={badge.desc}
                  className="rounded-full bg-surface-2 px-2.5 py-1 text-[12px] font-medium"
                >
                  {badge.emoji} {badge.label}
                </span>
              ))}
            </div>
          )}
        </div>
      </div>
    </>
  );
}
