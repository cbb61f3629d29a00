// Create a server or join one with an invite.
import { Check, Copy } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import { inviteLink, parseInviteInput } from "../../core/session/invites.ts";
import { useSessionActions } from "../../shell/session/SessionProvider.tsx";
import { ModalSheet, fieldClass, primaryButton, quietButton } from "../../shell/ui/ModalSheet.tsx";
import { addServerErrorText } from "./rail-model.ts";
import { setAddServerOpen, useAddServerOpen } from "./add-server-open.ts";

type View = "choice" | "create" | "join" | "created";

/**
 * The signed-in window's one add-server dialog, which the rail's "+" and the welcome both open: it lives with the
 * main layout, so it is there where no rail is drawn and stays when the welcome gives way to the new server.
 */
export function AddServerDialogHost() {
  const open = useAddServerOpen();
  // Signing out takes the layout away; the next account starts with the dialog shut.
  useEffect(() => () => setAddServerOpen(false), []);
  return <AddServerDialog open={open} onClose={() => setAddServerOpen(false)} />;
}

export function AddServerDialog({ open, onClose }: { open: boolean; onClose(): void }) {
  if (!open) return null;
  return <AddServerSheet onClose={onClose} />;
}

function AddServerSheet({ onClose }: { onClose(): void }) {
  const { createServer, joinServer } = useSessionActions();
  const [view, setView] = useState<View>("choice");
  const [name, setName] = useState("");
  const [code, setCode] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [pending, setPending] = useState(false);
  const [createdCode, setCreatedCode] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const closeButton = useRef<HTMLButtonElement>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => void (alive.current = false);
  }, []);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 1500);
    return () => clearTimeout(timer);
  }, [copied]);

  // The form that was focused is gone: the created view takes the focus, not the page behind it.
  useEffect(() => {
    if (view === "created") closeButton.current?.focus();
  }, [view]);

  const back = () => {
    setView("choice");
    setError(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (pending) return;
    const text = view === "create" ? name.trim() : parseInviteInput(code);
    if (!text) return;
    setPending(true);
    setError(null);
    try {
      if (view === "create") {
        const server = await createServer(text);
        if (!alive.current) return;
        setCreatedCode(server.inviteCode);
        setView("created");
      } else {
        await joinServer(text);
        if (alive.current) onClose();
      }
    } catch (failure) {
      if (alive.current) setError(addServerErrorText(failure));
    } finally {
      if (alive.current) setPending(false);
    }
  };

  let body;
  if (view === "choice") {
    body = (
      <>
        <h2 className="text-[17px] font-semibold">Adicionar servidor</h2>
        <div className="mt-4 flex flex-col gap-2">
          {(
            [
              ["join", "Tenho um convite", "Recebeu um código de alguém? Entra por aqui."],
              ["create", "Criar meu servidor", "Um espaço novo para a sua turma."],
            ] as const
          ).map(([target, title, line]) => (
            <button
              key={target}
              type="button"
              className="m2-press rounded-[var(--radius-lg)] border border-line bg-surface-2 px-4 py-3 text-left hover:bg-surface-3"
              onClick={() => setView(target)}
            >
              <span className="block text-[14px] font-semibold">{title}</span>
              <span className="block text-[12px] text-text-2">{line}</span>
            </button>
          ))}
        </div>
        <div className="mt-4 flex justify-end">
          <button type="button" className={quietButton} onClick={onClose}>
            Cancelar
          </button>
        </div>
      </>
    );
  } else if (view === "created") {
    const link = inviteLink(createdCode ?? "");
    body = (
      <>
        <h2 className="text-[17px] font-semibold">Servidor criado</h2>
        <p className="mt-1 text-[13px] text-text-2">
          Compartilhe este link para chamar as pessoas (quem abrir entra direto):
        </p>
        <button
          type="button"
          className="mt-3 flex w-full items-center gap-2 rounded-[var(--radius-md)] border border-line bg-surface-2 px-3 py-2 text-left hover:bg-surface-3"
          onClick={() =>
            void navigator.clipboard
              ?.writeText(link)
              .then(() => setCopied(true))
              .catch(ignoreFailure("a refused clipboard shows nothing"))
          }
        >
          <span className="min-w-0 flex-1 truncate font-mono text-[12px]">{link}</span>
          {copied ? (
            <Check size={16} aria-label="Copiado" className="text-accent" />
          ) : (
            <Copy size={16} aria-hidden />
          )}
        </button>
        <div className="mt-4 flex justify-end">
          <button ref={closeButton} type="button" className={primaryButton} onClick={onClose}>
            Fechar
          </button>
        </div>
      </>
    );
  } else {
    const create = view === "create";
    const value = create ? name : code;
    body = (
      <form onSubmit={(event) => void submit(event)}>
        <h2 className="text-[17px] font-semibold">{create ? "Criar servidor" : "Entrar com convite"}</h2>
        <p className="mt-1 text-[13px] text-text-2">
          {create
            ? "Um espaço novo, com um canal de texto e uma sala de voz para começar."
            : "Cole o código de convite que você recebeu."}
        </p>
        <label className="mt-4 block text-[12px] font-semibold text-text-2">
          {create ? "Nome do servidor" : "Código de convite"}
          <input
            autoFocus
            value={value}
            placeholder={create ? "ex. Clube do Livro" : "ex. x83texrpkc"}
            className={`${fieldClass} mt-1 ${create ? "" : "font-mono"}`}
            onChange={(event) => (create ? setName : setCode)(event.target.value)}
          />
        </label>
        {error && (
          <p role="alert" className="mt-2 text-[13px] whitespace-pre-line text-danger-soft">
            {error}
          </p>
        )}
        <div className="mt-4 flex items-center gap-2">
          <button type="button" className="text-[13px] text-text-2 hover:text-text-1" onClick={back}>
            ← Voltar
          </button>
          <span className="flex-1" />
          <button type="button" className={quietButton} onClick={onClose}>
            Cancelar
          </button>
          <button type="submit" className={primaryButton} disabled={pending || value.trim() === ""}>
            {pending ? "…" : create ? "Criar" : "Entrar"}
          </button>
        </div>
      </form>
    );
  }

  return (
    <ModalSheet label="Criar ou entrar em servidor" width="max-w-[360px]" onClose={onClose}>
      {body}
    </ModalSheet>
  );
}
