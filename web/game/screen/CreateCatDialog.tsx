// The first visit's dialog: the user's name in the plaza and the cat's first look.
import type { GameHome } from "../core/records.ts";
import { LookEditor } from "../editor/LookEditor.tsx";
import type { GameScreen } from "./game-screen.ts";

export function CreateCatDialog({
  screen,
  userName,
  home,
}: {
  screen: GameScreen;
  userName: string;
  home: GameHome | null;
}) {
  return (
    <div
      role="dialog"
      aria-label="Crie o seu gato"
      className="absolute inset-0 z-30 flex items-center justify-center bg-black/50"
    >
      <div className="m2-pop m2-solid flex max-h-[90%] w-[600px] max-w-[90%] flex-col gap-3 overflow-y-auto rounded-xl p-5">
        <h2 className="text-lg font-semibold">Crie o seu gato</h2>
        <p className="text-sm">
          {`Você entra na praça como ${userName}, o seu nome na Murvela. Escolha a cara do seu gato: dá pra mudar depois em Meu gato.`}
        </p>
        {home && <LookEditor look={home.look} outfits={home.outfits} onChange={screen.changeLook} />}
        <button
          type="button"
          className="m2-primary m2-press rounded-md px-3 py-2 text-sm font-semibold"
          onClick={screen.createCat}
        >
          Pronto, esse é o meu gato
        </button>
      </div>
    </div>
  );
}
