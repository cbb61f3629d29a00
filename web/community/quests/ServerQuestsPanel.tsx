// "Missões": the server's shared to-do list as a page of the main pane.
import { Check, ListTodo, Plus, Trash2, X } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import type { Quest, Server } from "../../core/records.ts";
import { OpenNavButton } from "../../shell/layout/LayoutButtons.tsx";
import { platform } from "../../shell/platform/platform.ts";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import { fieldClass, primaryButton } from "../../shell/ui/ModalSheet.tsx";
import { questCounts, renamedTitle, splitQuests } from "./quests-model.ts";
import { IconButton } from "../../shell/ui/IconButton.tsx";

const quiet = ignoreFailure("the list follows the session");

export function ServerQuestsPanel({ server }: { server: Server }) {
  const session = useSession();
  const { ensureQuests } = session;
  const [text, setText] = useState("");
  const [adding, setAdding] = useState(false);
  const [editing, setEditing] = useState<{ id: string; title: string } | null>(null);
  const [hideDone, setHideDone] = useState(false);
  const quests = session.questsOf(server.id);
  const { open, done } = splitQuests(quests);
  const overlayKey = session.keybinds.toggleOverlay?.label ?? null;

  useEffect(() => {
    void ensureQuests(server.id);
  }, [ensureQuests, server.id]);

  const add = async (event: FormEvent) => {
    event.preventDefault();
    const title = text.trim();
    if (title === "" || adding) return;
    setAdding(true);
    try {
      await session.addQuest(server.id, title);
      setText("");
    } catch {
      // The text stays in the field for another try.
    } finally {
      setAdding(false);
    }
  };

  const finishRename = () => {
    if (!editing) return;
    const title = renamedTitle(session.questsOf(server.id), editing.id, editing.title);
    setEditing(null);
    if (title) session.renameQuest(editing.id, title).catch(quiet);
  };

  const row = (quest: Quest) => (
    <li
      key={quest.id}
      className="group flex min-h-10 items-center gap-3 rounded-[var(--radius-md)] px-2 hover:bg-surface-2"
    >
      <button
        type="button"
        aria-label={quest.done ? "Reabrir" : "Concluir"}
        className={`grid size-5 shrink-0 place-items-center rounded-[5px] border-2 ${
          quest.done ? "border-accent bg-accent text-white" : "border-text-3 hover:border-accent"
        }`}
        onClick={() => session.setQuestDone(quest.id, !quest.done).catch(quiet)}
      >
        {quest.done && <Check size={12} aria-hidden strokeWidth={3} />}
      </button>
      {editing?.id === quest.id ? (
        <input
          autoFocus
          aria-label="Título da missão"
          maxLength={120}
          className={`${fieldClass} py-1`}
          value={editing.title}
          onChange={(event) => setEditing({ id: quest.id, title: event.target.value })}
          onBlur={finishRename}
          onKeyDown={(event) => {
            if (event.key === "Enter") finishRename();
            else if (event.key === "Escape") {
              event.stopPropagation();
              setEditing(null);
            }
          }}
        />
      ) : (
        <span
          title="Duplo clique para editar"
          className={`min-w-0 flex-1 text-[14px] break-words ${quest.done ? "text-text-3 line-through" : ""}`}
          onDoubleClick={() => setEditing({ id: quest.id, title: quest.title })}
        >
          {quest.title}
        </span>
      )}
      {quest.done && quest.doneBy && (
        <span className="shrink-0 text-[12px] text-text-3">por {quest.doneBy}</span>
      )}
      <IconButton
        icon={Trash2}
        iconSize={14}
        label="Apagar"
        className="invisible grid size-7 shrink-0 place-items-center rounded-full text-text-3 group-hover:visible hover:text-danger focus-visible:visible"
        onClick={() => session.removeQuest(quest.id).catch(quiet)}
      />
    </li>
  );

  return (
    <section className="flex min-h-0 flex-1 flex-col" aria-label="Missões">
      <header className="flex h-12 shrink-0 items-center gap-2 border-b border-line px-3 max-md:h-14">
        <OpenNavButton />
        <ListTodo size={18} aria-hidden className="shrink-0 text-text-3" />
        <h1 className="shrink-0 text-[15px] font-semibold">Missões</h1>
        <span className="min-w-0 flex-1 truncate text-[12px] text-text-3">
          {questCounts(open.length, done.length)}
        </span>
        {done.length > 0 && (
          <button
            type="button"
            className="m2-press shrink-0 rounded-full px-2.5 py-1 text-[12px] text-text-2 hover:bg-surface-2"
            onClick={() => setHideDone((h) => !h)}
          >
            {hideDone ? "Mostrar concluídas" : "Esconder concluídas"}
          </button>
        )}
        {platform.isDesktop && (
          <button
            type="button"
            title={overlayKey ? `Atalho: ${overlayKey}` : "Configure um atalho em Configurações → Atalhos"}
            className="m2-press shrink-0 rounded-full bg-surface-2 px-3 py-1 text-[12px] font-medium hover:bg-surface-3"
            onClick={() => void platform.toggleOverlay().catch(ignoreFailure("the overlay stays as it was"))}
          >
            Overlay no jogo{overlayKey ? ` · ${overlayKey}` : ""}
          </button>
        )}
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4">
        <form className="flex items-center gap-2" onSubmit={(event) => void add(event)}>
          <Plus size={16} aria-hidden className="shrink-0 text-text-3" />
          <input
            className={fieldClass}
            maxLength={120}
            aria-label="Nova missão"
            placeholder="Nova missão (ex.: Prapor — Background Check: achar o relógio na Customs)"
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
          <button
            type="submit"
            className={`${primaryButton} shrink-0`}
            disabled={text.trim() === "" || adding}
          >
            Adicionar
          </button>
        </form>
        {quests.length === 0 ? (
          <div className="mt-16 flex flex-col items-center gap-2 text-center">
            <ListTodo size={40} aria-hidden className="text-text-3" />
            <h2 className="text-[16px] font-semibold">Nenhuma missão ainda</h2>
            <p className="max-w-[420px] text-[13px] text-text-2">
              Lista compartilhada do servidor: todo mundo vê, adiciona e marca como concluída. Com o overlay,
              ela aparece por cima do jogo (janela sem bordas / borderless).
            </p>
          </div>
        ) : (
          <>
            <ul className="mt-4" aria-label="Abertas">
              {open.map(row)}
            </ul>
            {done.length > 0 && !hideDone && (
              <>
                <div className="mt-5 mb-1 flex items-center gap-2 px-2">
                  <h2 className="text-[11px] font-semibold tracking-wide text-text-3 uppercase">
                    Concluídas
                  </h2>
                  <button
                    type="button"
                    className="inline-flex items-center text-[11px] text-text-3 hover:text-danger"
                    onClick={() => session.clearDoneQuests(server.id).catch(quiet)}
                  >
                    <X size={11} aria-hidden />
                    {" limpar concluídas"}
                  </button>
                </div>
                <ul aria-label="Concluídas">{done.map(row)}</ul>
              </>
            )}
          </>
        )}
      </div>
    </section>
  );
}
