import { Hash, Users, Volume2 } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { pictureUrl } from "../../core/addresses.ts";
import { Avatar } from "../avatar/Avatar.tsx";
import { useEscapeLayer } from "../ui/escape-layers.ts";
import { useFocusTrap } from "../ui/focus-trap.ts";
import { useLayout } from "../layout/layout-context.tsx";
import { useSession } from "../session/SessionProvider.tsx";
import {
  moveSelection,
  parseQuery,
  QUICK_SWITCHER_SECTIONS,
  switcherItems,
  type SwitcherItem,
} from "./switcher-items.ts";
import { failureText, ignoreFailure } from "../../core/failures.ts";
import { alertDialog } from "../dialogs/dialog-queue.ts";

const rowBase = "flex h-11 w-full items-center gap-3 rounded-[var(--radius-lg)] px-3 text-left text-[14px]";

/** Ctrl+K: jump to a conversation, a person, a channel, a room or a server by typing part of its name. */
export function QuickSwitcher({ open, onClose }: { open: boolean; onClose: () => void }) {
  if (!open) return null;
  // Mounted anew on every opening: the query starts empty and the selection on the first item.
  return <SwitcherSheet onClose={onClose} />;
}

function SwitcherSheet({ onClose }: { onClose: () => void }) {
  const session = useSession();
  useEscapeLayer(true, onClose);
  const sheet = useRef<HTMLDivElement>(null);
  useFocusTrap(sheet);
  const { closeNav } = useLayout();
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState(0);
  const listRef = useRef<HTMLDivElement>(null);

  const items = useMemo(
    () =>
      switcherItems(
        {
          userId: session.user?.id ?? null,
          dms: session.dms,
          friends: session.friends,
          servers: session.serverList,
        },
        query,
      ),
    [session.user, session.dms, session.friends, session.serverList, query],
  );

  useEffect(() => {
    listRef.current?.querySelector(`[data-index="${selected}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [selected, items]);

  function openItem(item: SwitcherItem) {
    onClose();
    closeNav();
    switch (item.kind) {
      case "dm":
        session.selectDm(item.dmId);
        break;
      case "person":
        void session
          .openDmWith(item.user.id)
          .catch((error: unknown) => alertDialog({ message: failureText(error) }));
        break;
      case "server":
        session.selectServer(item.server.id);
        break;
      case "text":
        session.selectServer(item.server.id);
        session.viewChannel(item.channel.id);
        break;
      case "voice":
        void session
          .joinRoom(item.room.id)
          .catch(ignoreFailure("the room's view shows the failure the session keeps"));
        break;
    }
  }

  function onKeyDown(event: KeyboardEvent) {
    if (items.length === 0) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setSelected((index) => moveSelection(index, items.length, event.key === "ArrowDown" ? 1 : -1));
    } else if (event.key === "Enter") {
      event.preventDefault();
      openItem(items[Math.min(selected, items.length - 1)]);
    }
  }

  const { hasPrefix } = parseQuery(query);
  const sections = QUICK_SWITCHER_SECTIONS.map((title) => ({
    title,
    rows: items.map((item, index) => ({ item, index })).filter(({ item }) => item.section === title),
  })).filter((section) => section.rows.length > 0);

  return (
    <div
      className="m2-scrim fixed inset-0 z-50 flex justify-center bg-black/60 px-4 pt-[10vh]"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={sheet}
        className="m2-sheet flex h-fit max-h-[70vh] w-full max-w-[600px] flex-col overflow-hidden rounded-[var(--radius-xl)] outline-none"
        role="dialog"
        aria-modal="true"
        aria-label="Buscar conversas, canais e servidores"
        onKeyDown={onKeyDown}
      >
        <input
          autoFocus
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setSelected(0);
          }}
          placeholder="Pra onde vamos?"
          aria-label="Buscar servidores, canais ou pessoas"
          className="h-14 w-full shrink-0 border-b border-line bg-transparent px-5 text-[17px] outline-none placeholder:text-text-3"
        />
        <div ref={listRef} className="min-h-0 flex-1 overflow-y-auto p-2" role="listbox">
          {sections.length === 0 ? (
            <p className="px-3 py-6 text-center text-[13px] text-text-3">
              {query.trim() !== ""
                ? "Nada com esse termo."
                : "Sem conversas recentes e servidores por aqui ainda."}
            </p>
          ) : (
            sections.map((section) => (
              <div key={section.title} className="mb-1">
                <div className="px-3 pb-1 pt-2 text-[11px] font-semibold text-text-3 [font-variant:small-caps]">
                  {section.title}
                </div>
                {section.rows.map(({ item, index }) => (
                  <button
                    key={item.key}
                    type="button"
                    role="option"
                    aria-selected={index === selected}
                    data-index={index}
                    className={`${rowBase} ${index === selected ? "bg-surface-3" : "hover:bg-surface-2"}`}
                    onMouseEnter={() => setSelected(index)}
                    onClick={() => openItem(item)}
                  >
                    <SwitcherRow item={item} online={"user" in item && session.isOnline(item.user.id)} />
                  </button>
                ))}
              </div>
            ))
          )}
        </div>
        <div className="shrink-0 border-t border-line px-4 py-2 text-[11px] text-text-3">
          <strong className="text-accent">Dica:</strong>{" "}
          {hasPrefix
            ? "Busca filtrada. Limpe o prefixo para ver tudo."
            : "@ só pessoas · # só canais · * só servidores"}
          {" · ↑↓ navega · Enter abre · Esc fecha"}
        </div>
      </div>
    </div>
  );
}

function SwitcherRow({ item, online }: { item: SwitcherItem; online: boolean }) {
  switch (item.kind) {
    case "dm":
      return (
        <>
          <Avatar name={item.user.name} image={pictureUrl(item.user.image)} size={24} />
          <span className="min-w-0 truncate">{item.user.name}</span>
        </>
      );
    case "person":
      return (
        <>
          <Avatar name={item.user.name} image={pictureUrl(item.user.image)} size={24} />
          <span className="min-w-0 truncate">{item.user.name}</span>
          <span className="truncate text-[12px] text-text-3">{item.from}</span>
          <span
            className="ml-auto size-2 shrink-0 rounded-full"
            style={{ background: online ? "var(--color-accent)" : "var(--color-line)" }}
            aria-hidden="true"
          />
        </>
      );
    case "server":
      return (
        <>
          <Avatar name={item.server.name} image={pictureUrl(item.server.image)} size={24} />
          <span className="min-w-0 truncate">{item.server.name}</span>
          <Users size={14} aria-hidden className="ml-auto shrink-0 text-text-3" />
        </>
      );
    case "text":
    case "voice":
      return (
        <>
          {item.kind === "text" ? (
            <Hash size={16} aria-hidden className="shrink-0 text-text-3" />
          ) : (
            <Volume2 size={16} aria-hidden className="shrink-0 text-text-3" />
          )}
          <span className="min-w-0 truncate">
            {item.kind === "text" ? item.channel.name : item.room.name}
          </span>
          <span className="ml-auto truncate text-[12px] text-text-3">{item.server.name}</span>
        </>
      );
  }
}
