// Where a server would be, for someone who has none yet.
import { AppLogo } from "../../shell/logo/AppLogo.tsx";
import { useLayout } from "../../shell/layout/layout-context.tsx";
import { useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import { christmasCountdownText, useSeason } from "../../shell/styles/seasons.ts";
import { primaryButton, quietButton } from "../../shell/ui/ModalSheet.tsx";
import { setAddServerOpen } from "./add-server-open.ts";

export function NoServersWelcome() {
  const name = useSessionSlice("account", (s) => s.user?.name ?? null);
  const { openFriends } = useSessionActions();
  const { closeNav } = useLayout();
  const season = useSeason();
  const countdown = season.active === "xmas" ? christmasCountdownText() : null;

  return (
    <div className="flex flex-1 flex-col items-center justify-center gap-3 px-6 py-8 text-center">
      <AppLogo size={56} />
      {countdown && <p className="text-[13px] text-accent">{countdown}</p>}
      <h2 className="text-[17px] font-semibold">Bem-vinda(o) à Murvela{name ? `, ${name}` : ""} 🧡</h2>
      <p className="max-w-[360px] text-[13px] text-text-2">
        Você ainda não está em nenhum servidor. Crie o seu ou entre com o convite de um amigo — é nos
        servidores que ficam as salas de voz, as lives e os chats.
      </p>
      <div className="flex flex-col gap-2">
        <button type="button" className={primaryButton} onClick={() => setAddServerOpen(true)}>
          Criar ou entrar num servidor
        </button>
        <button
          type="button"
          className={quietButton}
          onClick={() => {
            openFriends();
            closeNav();
          }}
        >
          Adicionar amigos
        </button>
      </div>
      <p className="text-[11px] text-text-3">
        O botão + no canto esquerdo faz a mesma coisa a qualquer hora.
      </p>
    </div>
  );
}
