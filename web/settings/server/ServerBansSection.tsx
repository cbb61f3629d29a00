import { useEffect, useState } from "react";
import { failureText } from "../../core/failures.ts";
import type { Ban, Server } from "../../core/records.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { useSessionActions } from "../../shell/session/SessionProvider.tsx";
import { SectionHint, secondaryButtonClass } from "../frame/blocks.tsx";

type Loaded = { serverId: string } & ({ bans: Ban[] } | { error: string });

export function ServerBansSection({ server }: { server: Server }) {
  const actions = useSessionActions();
  const [answer, setAnswer] = useState<Loaded | null>(null);
  const loaded = answer?.serverId === server.id ? answer : null;
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    // An answer for a server no longer shown, or after the section closed, is dropped.
    let current = true;
    const serverId = server.id;
    actions.loadBans(serverId).then(
      (bans) => current && setAnswer({ serverId, bans }),
      (failure: unknown) =>
        current &&
        setAnswer({
          serverId,
          error:
            failure instanceof Error && failure.message.trim() ? failure.message : "Não deu para carregar.",
        }),
    );
    return () => {
      current = false;
    };
  }, [actions, server.id]);

  const unban = async (userId: string) => {
    setError(null);
    try {
      await actions.unban(server.id, userId);
      setAnswer((old) =>
        old && "bans" in old ? { ...old, bans: old.bans.filter((b) => b.user.id !== userId) } : old,
      );
    } catch (failure) {
      setError(failureText(failure));
    }
  };

  return (
    <div>
      <SectionHint hint="Quem foi banido não consegue entrar nem com convite." />
      {loaded === null ? (
        <p className="text-[13px] text-text-3">Carregando…</p>
      ) : "error" in loaded ? (
        <p className="text-[13px] text-danger">{loaded.error}</p>
      ) : loaded.bans.length === 0 ? (
        <p className="text-[13px] text-text-3">Ninguém banido.</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {loaded.bans.map((ban) => (
            <li key={ban.user.id} className="flex items-center gap-3 rounded-lg bg-surface-2 px-3 py-2">
              <Avatar name={ban.user.name} image={ban.user.image} size={32} />
              <span className="min-w-0 flex-1">
                <span className="block truncate text-[14px]">{ban.user.name}</span>
                <span className="block text-[12px] text-text-3">
                  {`banido em ${new Date(ban.createdAt).toLocaleDateString("pt-BR")}`}
                </span>
              </span>
              <button type="button" className={secondaryButtonClass} onClick={() => void unban(ban.user.id)}>
                Desbanir
              </button>
            </li>
          ))}
        </ul>
      )}
      {error && <p className="mt-3 text-[12px] text-danger">{error}</p>}
    </div>
  );
}
