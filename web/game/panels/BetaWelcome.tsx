// The one-time welcome to the game's closed beta, with a burst of confetti; once per user on this machine.
import { PartyPopper } from "lucide-react";
import { useEffect, useMemo, useState, type CSSProperties } from "react";
import { gameBetaWelcomeKey } from "../../shell/prefs/keys.ts";
import { readPref, writePref } from "../../shell/prefs/storage.ts";

const COLOURS = ["#f2cf4a", "#ff7ab6", "#7ad7ff", "#8ff0c8", "#ff9f5a", "#c9a2ff"];
export const CONFETTI = 90;

export interface Confetto {
  colour: string;
  dx: number;
  dy: number;
  turn: number;
  width: number;
  height: number;
  round: boolean;
  delay: number;
  duration: number;
}

export function confetti(random: () => number): Confetto[] {
  const between = (low: number, high: number) => low + random() * (high - low);
  return Array.from({ length: CONFETTI }, (_, i) => {
    const angle = random() * Math.PI * 2;
    const distance = between(140, 400);
    return {
      colour: COLOURS[i % COLOURS.length]!,
      dx: Math.cos(angle) * distance,
      dy: Math.sin(angle) * distance * 0.75 - 60,
      turn: between(-450, 450),
      width: between(6, 12),
      height: between(8, 16),
      round: i % 4 === 3,
      delay: between(0, 180),
      duration: between(1500, 2400),
    };
  });
}

export function BetaWelcome({
  userId,
  onClose,
  random = Math.random,
}: {
  userId: string;
  onClose?: () => void;
  random?: () => number;
}) {
  const key = gameBetaWelcomeKey(userId);
  const [closed, setClosed] = useState<string | null>(null);
  const seen = closed === key || readPref(key) === "1";
  const pieces = useMemo(() => confetti(random), [random]);
  useEffect(() => {
    if (seen) return;
    const down = (event: KeyboardEvent) => {
      if (event.key !== "Escape" && event.key !== "Enter") return;
      event.preventDefault();
      writePref(key, "1");
      setClosed(key);
      onClose?.();
    };
    document.addEventListener("keydown", down);
    return () => document.removeEventListener("keydown", down);
  }, [seen, key, onClose]);
  if (seen) return null;
  const close = () => {
    writePref(key, "1");
    setClosed(key);
    onClose?.();
  };
  return (
    <div
      className="absolute inset-0 z-game-welcome flex items-center justify-center"
      onPointerDown={(event) => event.stopPropagation()}
      onClick={(event) => event.stopPropagation()}
    >
      <div className="mv-beta-veil" />
      <div className="pointer-events-none absolute left-1/2 top-1/2">
        {pieces.map((p, i) => (
          <span
            key={i}
            className="mv-beta-piece"
            style={
              {
                width: p.width,
                height: p.height,
                background: p.colour,
                borderRadius: p.round ? "50%" : 2,
                animationDelay: `${p.delay}ms`,
                animationDuration: `${p.duration}ms`,
                "--dx": `${p.dx}px`,
                "--dy": `${p.dy}px`,
                "--turn": `${p.turn}deg`,
              } as CSSProperties
            }
          />
        ))}
      </div>
      <div
        role="dialog"
        aria-label="Beta fechado"
        className="mv-beta-card m2-pop m2-solid relative flex w-[420px] max-w-[90%] flex-col items-center gap-2 rounded-xl p-5 text-center"
      >
        <PartyPopper size={32} aria-hidden style={{ color: "#f2cf4a" }} />
        <span className="text-xs font-semibold uppercase tracking-wide opacity-70">Beta fechado</span>
        <h2 className="text-lg font-semibold">Parabéns! Você foi selecionado pro beta do jogo</h2>
        <p className="text-sm opacity-90">
          Este cantinho ainda está nascendo, e no futuro vai virar um RPG. Por isso o teste de agora é
          primordial: ande, converse, decore a cabana, toque um instrumento, visite os amigos.
        </p>
        <p className="text-sm opacity-90">
          Travou, ficou estranho ou teve uma ideia? Conta pra gente. Seja bem-vindo!
        </p>
        <button
          type="button"
          className="m2-primary m2-press mt-2 rounded-md px-4 py-2 text-sm font-semibold"
          onClick={close}
        >
          Bora jogar
        </button>
      </div>
    </div>
  );
}
