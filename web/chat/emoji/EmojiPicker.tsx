import { useEffect, useMemo, useRef, useState } from "react";
import { useIsMobile } from "../../shell/layout/layout-context.tsx";
import { PickerPanel } from "../view/PickerPanel.tsx";
import { loadRecentEmojis, saveRecentEmojis, withRecent } from "./emoji-recents.ts";
import { emojiCategories, searchEmojis, type EmojiEntry } from "./emoji-table.ts";

export const EMOJI_TOGGLE_ATTR = "data-emoji-toggle";
const RECENT_ID = "recentes";

export interface EmojiPickerProps {
  onPick(emoji: string): void;
  onClose(): void;
}

interface Section {
  id: string;
  label: string;
  icon: string;
  emojis: readonly EmojiEntry[];
}

/** The composer's emoji pop-over: search, recent emojis and the eight categories. */
export function EmojiPicker({ onPick, onClose }: EmojiPickerProps) {
  const narrow = useIsMobile();
  const [query, setQuery] = useState("");
  // Read once on open; picks update the stored list without reshuffling the grid under the pointer.
  const [recents] = useState(loadRecentEmojis);
  const [stored, setStored] = useState(() => recents.map((e) => e.char));
  const list = useRef<HTMLDivElement>(null);
  const search = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!narrow) search.current?.focus();
    // Only the first render decides the focus; a later rotation does not steal it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const sections = useMemo<Section[]>(
    () => [
      ...(recents.length > 0
        ? [{ id: RECENT_ID, label: "Usados recentemente", icon: "🕒", emojis: recents }]
        : []),
      ...emojiCategories,
    ],
    [recents],
  );
  const results = useMemo(() => searchEmojis(query), [query]);
  const searching = query.trim() !== "";

  const pick = (char: string) => {
    const next = withRecent(stored, char);
    setStored(next);
    saveRecentEmojis(next);
    onPick(char);
  };

  const showSection = (id: string) => {
    setQuery("");
    // The sections render again once the search empties; scroll after that.
    requestAnimationFrame(() => {
      const heading = list.current?.querySelector<HTMLElement>(`[data-section="${id}"]`);
      if (list.current && heading) list.current.scrollTop = heading.offsetTop;
    });
  };

  const columns = narrow ? "grid-cols-7" : "grid-cols-8";
  const grid = (emojis: readonly EmojiEntry[]) => (
    <div className={`grid ${columns} gap-0.5 px-1`}>
      {emojis.map((e) => (
        <button
          key={e.char}
          type="button"
          title={e.name}
          aria-label={e.name}
          className="m2-press grid aspect-square place-items-center rounded text-[22px]"
          onClick={() => pick(e.char)}
        >
          {e.char}
        </button>
      ))}
    </div>
  );

  return (
    <PickerPanel
      label="Emojis"
      wideWidth="w-[360px]"
      toggleAttr={EMOJI_TOGGLE_ATTR}
      searchRef={search}
      search={{
        value: query,
        placeholder: "Buscar emoji…",
        label: "Buscar emoji",
        onChange: setQuery,
        onKeyDown: (event) => {
          if (event.key !== "Enter") return;
          event.preventDefault();
          if (results[0]) pick(results[0].char);
        },
      }}
      onClose={onClose}
    >
      <div role="tablist" className="flex shrink-0 gap-0.5 overflow-x-auto px-2 pb-1">
        {sections.map((s) => (
          <button
            key={s.id}
            type="button"
            role="tab"
            title={s.label}
            aria-label={s.label}
            className="m2-press grid size-8 shrink-0 place-items-center rounded text-[18px]"
            onClick={() => showSection(s.id)}
          >
            {s.icon}
          </button>
        ))}
      </div>
      <div ref={list} className="relative min-h-0 flex-1 overflow-y-auto pb-2">
        {searching ? (
          results.length > 0 ? (
            grid(results)
          ) : (
            <p className="px-3 py-4 text-center text-[13px] text-text-3">
              Nada encontrado pra “{query.trim()}”.
            </p>
          )
        ) : (
          sections.map((s) => (
            <section key={s.id} aria-label={s.label}>
              <h3
                data-section={s.id}
                className="sticky top-0 z-10 bg-surface-2 px-2 py-1 text-[11px] font-semibold tracking-wide text-text-3 uppercase"
              >
                {s.label}
              </h3>
              {grid(s.emojis)}
            </section>
          ))
        )}
      </div>
    </PickerPanel>
  );
}
