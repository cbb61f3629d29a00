// The curtain over the stage while a room loads: the user's cat walking, the room's name and its blurb, or why
// it could not be entered with a retry and a way back.
import type { CatLook } from "../core/records.ts";
import { WalkingCat } from "../ui/PixelArt.tsx";

export interface LoadingCurtainProps {
  shown: boolean;
  name: string;
  blurb?: string;
  look: CatLook | null;
  failed?: string | null;
  onRetry(): void;
  onBack(): void;
  backLabel: string;
}

export function LoadingCurtain({
  shown,
  name,
  blurb,
  look,
  failed,
  onRetry,
  onBack,
  backLabel,
}: LoadingCurtainProps) {
  return (
    <div className={`mv-dravon-curtain${shown ? " is-on" : ""}`} aria-hidden={!shown} data-testid="curtain">
      {shown && (
        <>
          {look && <WalkingCat look={look} />}
          <h2 className="mt-3 text-lg font-semibold">{name}</h2>
          {failed ? (
            <>
              <p className="mt-1 text-sm opacity-80">{failed}</p>
              <div className="mt-3 flex gap-2">
                <button
                  type="button"
                  className="m2-primary m2-press rounded-md px-3 py-1.5 text-sm"
                  onClick={onRetry}
                >
                  Tentar de novo
                </button>
                <button
                  type="button"
                  className="m2-press rounded-md px-3 py-1.5 text-sm ring-1 ring-white/30"
                  onClick={onBack}
                >
                  {backLabel}
                </button>
              </div>
            </>
          ) : (
            blurb && <p className="mt-1 max-w-[360px] text-center text-sm opacity-80">{blurb}</p>
          )}
        </>
      )}
    </div>
  );
}
