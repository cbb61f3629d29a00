// "Amigos": online friends, all friends, requests both ways, and adding someone by their user name.
import { Check, MessageCircle, Search, UserMinus, UserPlus, Users, X } from "lucide-react";
import { useState, type FormEvent, type MouseEvent } from "react";
import { failureText, ignoreFailure } from "../../core/failures.ts";
import type { FriendLink } from "../../core/records.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { OpenNavButton } from "../../shell/layout/LayoutButtons.tsx";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import { fieldClass, primaryButton } from "../../shell/ui/ModalSheet.tsx";
import { useFailureLine } from "../../shell/ui/use-failure-line.ts";
import { friendSections, presenceText, type FriendSection, type FriendsTab } from "./home-model.ts";
import { IconButton } from "../../shell/ui/IconButton.tsx";

const TABS: { id: FriendsTab; label: string }[] = [
  { id: "online", label: "Online" },
  { id: "all", label: "Todos" },
  { id: "pending", label: "Pendentes" },
  { id: "add", label: "Adicionar amigo" },
];

const roundButton =
  "m2-press grid size-9 shrink-0 place-items-center rounded-full bg-surface-2 text-text-2 hover:bg-surface-3 hover:text-text-1";

export function FriendsView() {
  const session = useSession();
  const [tab, setTab] = useState<FriendsTab>("online");
  const [search, setSearch] = useState("");
  const incoming = session.friends.incoming.length;

  return (
    <section className="flex min-h-0 flex-1 flex-col" aria-label="Amigos">
      <header className="flex h-12 shrink-0 items-center gap-2 overflow-x-auto border-b border-line px-3">
        <OpenNavButton />
        <Users size={18} aria-hidden className="shrink-0 text-text-3" />
        <h1 className="mr-2 shrink-0 text-[15px] font-semibold">Amigos</h1>
        <div role="tablist" aria-label="Amigos" className="flex items-center gap-1">
          {TABS.map(({ id, label }) => {
            const selected = tab === id;
            const add = id === "add";
            const look = add
              ? selected
                ? "bg-accent text-white"
                : "text-accent hover:bg-surface-2"
              : selected
                ? "bg-surface-3 text-text-1"
                : "text-text-2 hover:bg-surface-2";
            return (
              <button
                key={id}
                type="button"
                role="tab"
                aria-selected={selected}
                className={`m2-press flex h-7 shrink-0 items-center gap-1.5 rounded-[var(--radius-md)] px-2.5 text-[13px] font-medium ${look}`}
                onClick={() => setTab(id)}
              >
                {add && <UserPlus size={14} aria-hidden />}
                {label}
                {id === "pending" && incoming > 0 && (
                  <span className="min-w-4 rounded-full bg-accent px-1 text-center text-[10px] font-bold text-white">
                    {incoming}
                  </span>
                )}
              </button>
            );
          })}
        </div>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4">
        {tab === "add" ? (
          <AddFriend />
        ) : (
          <>
            <SearchField value={search} onChange={setSearch} />
            {friendSections(tab, session.friends, search, session.statusOf).map((section) => (
              <Section key={section.title} section={section} />
            ))}
          </>
        )}
      </div>
    </section>
  );
}

function SearchField({ value, onChange }: { value: string; onChange(value: string): void }) {
  return (
    <div className="relative mb-4">
      <Search size={15} aria-hidden className="absolute top-1/2 left-3 -translate-y-1/2 text-text-3" />
      <input
        className={`${fieldClass} pr-9 pl-9`}
        placeholder="Pesquisar amigos"
        aria-label="Pesquisar amigos"
        maxLength={48}
        autoCapitalize="off"
        autoCorrect="off"
        spellCheck={false}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
      {value !== "" && (
        <IconButton
          icon={X}
          iconSize={14}
          label="Limpar busca"
          className="absolute top-1/2 right-2 grid size-6 -translate-y-1/2 place-items-center rounded-full text-text-3 hover:text-text-1"
          onClick={() => onChange("")}
        />
      )}
    </div>
  );
}

function Section({ section }: { section: FriendSection }) {
  return (
    <section aria-label={section.title} className="mb-5">
      <h2 className="mb-2 text-[11px] font-semibold tracking-wide text-text-3 uppercase">
        {section.title} — {section.links.length}
      </h2>
      {section.links.length === 0 ? (
        <p className="py-3 text-[13px] text-text-3">{section.empty}</p>
      ) : (
        section.links.map((link) =>
          section.kind === "friend" ? (
            <FriendRow key={link.id} link={link} />
          ) : (
            <RequestRow key={link.id} link={link} incoming={section.kind === "incoming"} />
          ),
        )
      )}
    </section>
  );
}

/** The person, with the row's caption, or why its last action failed in its place. */
function PersonHead({
  link,
  caption,
  failure,
}: {
  link: FriendLink;
  caption: string;
  failure: string | null;
}) {
  const { statusOf, openProfile } = useSession();
  const open = (event: MouseEvent) => openProfile(link.user.id, event.clientX, event.clientY);
  return (
    <>
      <button type="button" className="shrink-0" aria-label={`Perfil de ${link.user.name}`} onClick={open}>
        <Avatar name={link.user.name} image={link.user.image} size={36} status={statusOf(link.user.id)} />
      </button>
      <button type="button" className="min-w-0 flex-1 text-left" onClick={open}>
        <span className="block truncate text-[14px] font-semibold">{link.user.name}</span>
        {failure ? (
          <span role="alert" className="block truncate text-[12px] text-danger">
            {failure}
          </span>
        ) : (
          <span className="block truncate text-[12px] text-text-3">{caption}</span>
        )}
      </button>
    </>
  );
}

function FriendRow({ link }: { link: FriendLink }) {
  const { statusOf, openDmWith, removeFriend } = useSession();
  const [asking, setAsking] = useState(false);
  const [failure, run] = useFailureLine();
  return (
    <div
      className="group m2-row flex h-[60px] items-center gap-3 rounded-[var(--radius-md)] border-t border-line px-2 hover:bg-surface-2"
      data-friend={link.user.id}
    >
      <PersonHead link={link} caption={presenceText(statusOf(link.user.id))} failure={failure} />
      {asking ? (
        <div className="flex shrink-0 items-center gap-2 text-[13px]">
          <span className="font-medium">Desfazer amizade?</span>
          <button
            type="button"
            className="m2-press rounded-full bg-surface-2 px-3 py-1"
            onClick={() => setAsking(false)}
          >
            Não
          </button>
          <button
            type="button"
            className="m2-press rounded-full bg-danger px-3 py-1 font-semibold text-white"
            onClick={() => {
              setAsking(false);
              run(removeFriend(link.id));
            }}
          >
            Sim
          </button>
        </div>
      ) : (
        <div className="flex shrink-0 items-center gap-2">
          <IconButton
            icon={MessageCircle}
            title="Mensagem"
            label="Mensagem"
            className={roundButton}
            onClick={() =>
              openDmWith(link.user.id).catch(ignoreFailure("a conversation that fails to open shows nothing"))
            }
          />
          <IconButton
            icon={UserMinus}
            title="Desfazer amizade"
            label="Desfazer amizade"
            className={`${roundButton} invisible group-hover:visible focus-visible:visible`}
            onClick={() => setAsking(true)}
          />
        </div>
      )}
    </div>
  );
}

function RequestRow({ link, incoming }: { link: FriendLink; incoming: boolean }) {
  const { acceptFriend, removeFriend } = useSession();
  const [failure, run] = useFailureLine();
  return (
    <div className="m2-row flex h-[60px] items-center gap-3 rounded-[var(--radius-md)] border-t border-line px-2 hover:bg-surface-2">
      <PersonHead link={link} caption={incoming ? "Pedido recebido" : "Pedido enviado"} failure={failure} />
      {incoming ? (
        <div className="flex shrink-0 items-center gap-2">
          <IconButton
            icon={Check}
            title="Aceitar"
            label="Aceitar"
            className="m2-press grid size-9 place-items-center rounded-full bg-accent text-white"
            onClick={() => run(acceptFriend(link.id))}
          />
          <IconButton
            icon={X}
            title="Recusar"
            label="Recusar"
            className={roundButton}
            onClick={() => run(removeFriend(link.id))}
          />
        </div>
      ) : (
        <button
          type="button"
          className="m2-press h-8 shrink-0 rounded-full bg-surface-2 px-3 text-[13px] font-medium hover:bg-surface-3"
          onClick={() => run(removeFriend(link.id))}
        >
          Cancelar
        </button>
      )}
    </div>
  );
}

function AddFriend() {
  const { sendFriendRequest } = useSession();
  const [name, setName] = useState("");
  const [sending, setSending] = useState(false);
  const [result, setResult] = useState<{ ok: boolean; text: string } | null>(null);
  const trimmed = name.trim();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (trimmed === "" || sending) return;
    setSending(true);
    try {
      // Sent as typed: the service reads a leading "@" itself.
      await sendFriendRequest({ name: trimmed });
      setResult({ ok: true, text: `Pedido enviado para ${trimmed}.` });
      setName("");
    } catch (failure) {
      setResult({ ok: false, text: failureText(failure) });
    } finally {
      setSending(false);
    }
  };

  return (
    <form className="max-w-[640px]" onSubmit={(event) => void submit(event)}>
      <h2 className="text-[16px] font-semibold">Adicionar amigo</h2>
      <p className="mt-1 text-[13px] text-text-2">
        Digite o @nome de usuário da pessoa — é único, então não tem confusão com quem tem nome parecido. Ou
        clique no nome dela em qualquer lugar e escolha “Adicionar amigo”.
      </p>
      <div className="mt-3 flex gap-2">
        <input
          className={fieldClass}
          placeholder="@nome de usuário"
          aria-label="@nome de usuário"
          maxLength={32}
          autoCapitalize="off"
          autoCorrect="off"
          spellCheck={false}
          value={name}
          onChange={(event) => setName(event.target.value)}
        />
        <button type="submit" className={`${primaryButton} shrink-0`} disabled={trimmed === "" || sending}>
          {sending ? "Enviando…" : "Enviar pedido"}
        </button>
      </div>
      {result && (
        <p
          className={`mt-2 text-[13px] ${result.ok ? "text-accent" : "text-danger"}`}
          role={result.ok ? "status" : "alert"}
        >
          {result.text}
        </p>
      )}
    </form>
  );
}
