import { Users } from "lucide-react";
import { useState } from "react";
import { api } from "../../core/api.ts";
import { InvitePreview } from "../../core/records.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import { pictureUrl } from "./addresses.ts";
import { pageCache, useCached } from "./page-cache.ts";

const invitePreviews = pageCache(async (code) => InvitePreview.parse(await api.getInvitePreview(code)));

/** The card of the first invite link in a message: the server, its size, and a way in. */
export function InviteCard({ code }: { code: string }) {
  const { serverList, joinServer, selectServer } = useSession();
  const preview = useCached(invitePreviews, code);
  const [joining, setJoining] = useState(false);
  const [failed, setFailed] = useState(false);

  if (preview.state === "loading")
    return (
      <div className="m2-card flex h-[76px] w-full max-w-[420px] animate-pulse items-center rounded-lg px-3 text-[13px] text-text-3">
        Carregando…
      </div>
    );
  const server = preview.value;
  if (!server) return null;
  const member = serverList.some((s) => s.id === server.id);

  const act = async () => {
    if (member) return selectServer(server.id);
    setJoining(true);
    setFailed(false);
    try {
      const joined = await joinServer(code);
      selectServer(joined.id);
    } catch {
      setFailed(true);
    } finally {
      setJoining(false);
    }
  };

  return (
    <div className="w-full max-w-[420px]">
      <div className="m2-card rounded-lg p-3">
        <div className="mb-2 text-[11px] font-semibold tracking-wide text-text-3 uppercase">
          Convite para um servidor
        </div>
        <div className="flex items-center gap-3">
          {pictureUrl(server.image) ? (
            <Avatar name={server.name} image={pictureUrl(server.image)} size={44} />
          ) : (
            <span className="grid size-11 shrink-0 place-items-center rounded-xl bg-surface-3 font-semibold text-text-1">
              {server.name.slice(0, 2).toUpperCase()}
            </span>
          )}
          <span className="min-w-0 flex-1">
            <span className="block truncate text-[15px] font-semibold text-text-1">{server.name}</span>
            <span className="flex items-center gap-1 text-[12px] text-text-3">
              <Users size={12} aria-hidden /> {server.memberCount}{" "}
              {server.memberCount === 1 ? "membro" : "membros"}
            </span>
          </span>
          <button
            type="button"
            disabled={joining}
            className="m2-primary rounded-md px-4 py-1.5 text-[13px] font-semibold"
            onClick={() => void act()}
          >
            {member ? "Abrir" : joining ? "Entrando…" : "Entrar"}
          </button>
        </div>
      </div>
      {failed && (
        <p className="mt-1 text-[12px] text-danger">Não deu pra entrar — o convite pode ter expirado.</p>
      )}
    </div>
  );
}
