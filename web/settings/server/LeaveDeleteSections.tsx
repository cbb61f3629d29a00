import { useState } from "react";
import { failureText } from "../../core/failures.ts";
import type { Server } from "../../core/records.ts";
import { useSessionActions } from "../../shell/session/SessionProvider.tsx";
import { AnchorLabel, SectionHint, dangerButtonClass, inputClass } from "../frame/blocks.tsx";
import { deleteAllowed } from "./server-settings-model.ts";

/** Runs one call at a time and keeps its failure text; a success leaves the modal to close by itself. */
function useOneCall() {
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = async (call: () => Promise<unknown>) => {
    if (running) return;
    setRunning(true);
    setError(null);
    try {
      await call();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setRunning(false);
    }
  };
  return { running, error, run };
}

export function LeaveServerSection({ server }: { server: Server }) {
  const actions = useSessionActions();
  const call = useOneCall();
  return (
    <div>
      <SectionHint hint="Você sai do servidor e de qualquer sala de voz dele. Dá para voltar com um convite." />
      <button
        type="button"
        className={`${dangerButtonClass} disabled:pointer-events-none disabled:opacity-40`}
        disabled={call.running}
        onClick={() => void call.run(() => actions.leaveServer(server.id))}
      >
        {call.running ? "Saindo…" : `Sair de ${server.name}`}
      </button>
      {call.error && <p className="mt-3 text-[12px] text-danger">{call.error}</p>}
    </div>
  );
}

export function DeleteServerSection({ server }: { server: Server }) {
  const actions = useSessionActions();
  const call = useOneCall();
  const [typed, setTyped] = useState("");
  const allowed = deleteAllowed(typed, server.name) && !call.running;
  const remove = () => {
    if (allowed) void call.run(() => actions.deleteServer(server.id));
  };
  return (
    <div>
      <SectionHint hint="Apaga o servidor para todo mundo: canais, salas, cargos e todo o histórico de mensagens. Não tem como desfazer." />
      <AnchorLabel>{`Digite “${server.name}” para confirmar`}</AnchorLabel>
      <input
        className={`${inputClass} mb-3`}
        aria-label="Nome do servidor para confirmar"
        placeholder={server.name}
        autoComplete="off"
        spellCheck={false}
        disabled={call.running}
        value={typed}
        onChange={(event) => setTyped(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") remove();
        }}
      />
      <button
        type="button"
        className={`${dangerButtonClass} disabled:pointer-events-none disabled:opacity-40`}
        disabled={!allowed}
        onClick={remove}
      >
        {call.running ? "Excluindo…" : `Excluir ${server.name}`}
      </button>
      {call.error && <p className="mt-3 text-[12px] text-danger">{call.error}</p>}
    </div>
  );
}
