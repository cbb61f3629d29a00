import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { useEscapeLayer } from "../../shell/ui/escape-layers.ts";
import { useFocusTrap } from "../../shell/ui/focus-trap.ts";
import type { AnimatedIconHandle } from "../../shell/icons/animated-icon.tsx";
import { SearchIcon, XIcon } from "../../shell/icons/icons.tsx";
import { useIsMobile } from "../../shell/layout/layout-context.tsx";
import { pageRect } from "../../shell/ui/page-geometry.ts";
import { JUMP_OFFSET_PX, currentJumpIndex, jumpEntryId, sameEntries, type JumpEntry } from "./jump-list.ts";
import { sectionBlocks, shownSections, type SectionDef } from "./section-search.ts";

export interface SectionedModalProps {
  open: boolean;
  onClose: () => void;
  title: string;
  /** Shown instead of the title at the top of the navigation. */
  header?: ReactNode;
  sections: readonly SectionDef[];
  active: string;
  onSelect: (id: string) => void;
  /** Escape and the scrim belong to something inside (a key being recorded) while this holds. */
  holdEscape?: boolean;
  children: ReactNode;
}

function SectionNavItem({
  section,
  active,
  narrow,
  onSelect,
  children,
}: {
  section: SectionDef;
  active: boolean;
  narrow: boolean;
  onSelect: () => void;
  children?: ReactNode;
}) {
  const icon = useRef<AnimatedIconHandle>(null);
  const Icon = section.icon;
  const tone = active
    ? "bg-surface-3 font-medium text-text-1"
    : section.danger
      ? "text-danger hover:bg-surface-2"
      : "text-text-2 hover:bg-surface-2";
  return (
    <li className={narrow ? "shrink-0" : undefined}>
      <button
        type="button"
        aria-current={active ? "page" : undefined}
        className={`m2-press flex w-full items-center gap-2.5 whitespace-nowrap rounded-lg px-2.5 text-[13.5px] ${
          narrow ? "h-8" : "h-9"
        } ${tone}`}
        onClick={onSelect}
        onMouseEnter={() => icon.current?.startAnimation()}
        onMouseLeave={() => icon.current?.stopAnimation()}
      >
        {Icon && !narrow && <Icon ref={icon} size={17} className="shrink-0" />}
        <span className="truncate">{section.label}</span>
        {section.dot && (
          <span role="img" aria-label="novo" className="size-1.5 shrink-0 rounded-full bg-accent" />
        )}
      </button>
      {children}
    </li>
  );
}

function JumpList({
  entries,
  current,
  onJump,
}: {
  entries: readonly JumpEntry[];
  current: string | null;
  onJump: (id: string) => void;
}) {
  return (
    <ul className="mb-1 ml-[22px] mt-0.5 flex flex-col">
      {entries.map((entry) => {
        const here = entry.id === current;
        return (
          <li key={entry.id}>
            <button
              type="button"
              data-current={here ? "" : undefined}
              className={`relative flex h-7 w-full items-center truncate pl-3 text-left text-[12px] ${
                here ? "text-text-1" : "text-text-3 hover:text-text-2"
              }`}
              onClick={() => onJump(entry.id)}
            >
              {here && <span aria-hidden className="absolute left-0 top-1.5 h-4 w-0.5 rounded bg-text-1" />}
              {entry.label}
            </button>
          </li>
        );
      })}
    </ul>
  );
}

function anchorsIn(content: HTMLElement | null): HTMLElement[] {
  return content ? [...content.querySelectorAll<HTMLElement>("[data-shell-anchor]")] : [];
}

/** The jump list of the pane's sub-headings and which of them the pane has scrolled to. */
function useJumpList(open: boolean, active: string, pane: HTMLElement | null, content: HTMLElement | null) {
  const [entries, setEntries] = useState<JumpEntry[]>([]);
  const [current, setCurrent] = useState<string | null>(null);

  const follow = useCallback(() => {
    if (!pane) return;
    const anchors = anchorsIn(content);
    const top = pageRect(pane).top;
    const index = currentJumpIndex(
      anchors.map((anchor) => pageRect(anchor).top - top),
      pane,
    );
    setCurrent(index === null ? null : (anchors[index]?.getAttribute("data-shell-anchor-id") ?? null));
  }, [pane, content]);

  const rebuild = useCallback(() => {
    const next = anchorsIn(content).map((anchor, i) => {
      const label = (anchor.textContent ?? "").trim();
      const id = jumpEntryId(i, label);
      anchor.setAttribute("data-shell-anchor-id", id);
      return { id, label };
    });
    setEntries((old) => (sameEntries(old, next) ? old : next));
    follow();
  }, [content, follow]);

  useEffect(() => {
    if (!open || !content) return;
    let frame = 0;
    const schedule = () => {
      if (frame !== 0) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        rebuild();
      });
    };
    schedule();
    const observer = new MutationObserver(schedule);
    observer.observe(content, { childList: true, subtree: true });
    return () => {
      observer.disconnect();
      if (frame !== 0) cancelAnimationFrame(frame);
    };
  }, [open, active, content, rebuild]);

  useEffect(() => {
    if (!open || !pane) return;
    pane.addEventListener("scroll", follow, { passive: true });
    return () => pane.removeEventListener("scroll", follow);
  }, [open, pane, follow]);

  const jump = (id: string) => {
    const anchor = anchorsIn(content).find((a) => a.getAttribute("data-shell-anchor-id") === id);
    if (!pane || !anchor) return;
    const offset = pageRect(anchor).top - pageRect(pane).top;
    pane.scrollTo({ top: pane.scrollTop + offset - JUMP_OFFSET_PX, behavior: "smooth" });
  };
  return { entries, current, jump };
}

/** A full-screen dialog with a searchable list of sections on the left and the chosen section's pane. */
export function SectionedModal(props: SectionedModalProps) {
  // Mounted afresh on every opening, so the search starts empty each time.
  return props.open ? <OpenModal {...props} /> : null;
}

function OpenModal({
  open,
  onClose,
  title,
  header,
  sections,
  active,
  onSelect,
  holdEscape = false,
  children,
}: SectionedModalProps) {
  const narrow = useIsMobile();
  const [search, setSearch] = useState("");
  const [pane, setPane] = useState<HTMLDivElement | null>(null);
  const paneRef = useRef<HTMLDivElement | null>(null);
  const [content, setContent] = useState<HTMLDivElement | null>(null);
  const searchIcon = useRef<AnimatedIconHandle>(null);
  const closeIcon = useRef<AnimatedIconHandle>(null);
  const jumps = useJumpList(open, active, pane, content);

  useEscapeLayer(open && !holdEscape, onClose);
  const dialog = useRef<HTMLDivElement>(null);
  useFocusTrap(dialog, open);

  useEffect(() => {
    if (paneRef.current) paneRef.current.scrollTop = 0;
  }, [active]);

  const shown = narrow ? [...sections] : shownSections(sections, search);
  const blocks = sectionBlocks(shown);
  const activeSection = sections.find((section) => section.id === active);
  const select = (id: string) => {
    setSearch("");
    onSelect(id);
  };

  const navList = narrow ? (
    <ul className="flex shrink-0 gap-1 overflow-x-auto px-2 py-2">
      {shown.map((section) => (
        <SectionNavItem
          key={section.id}
          section={section}
          active={section.id === active}
          narrow
          onSelect={() => select(section.id)}
        />
      ))}
    </ul>
  ) : (
    <div className="min-h-0 flex-1 overflow-y-auto px-3 pb-4">
      {shown.length === 0 ? (
        <p className="px-2.5 py-2 text-[13px] text-text-3">{`Nada com “${search.trim()}”.`}</p>
      ) : (
        blocks.map((block, i) => (
          <div key={`${i}-${block.group ?? ""}`} className={i > 0 ? "mt-3 border-t border-line pt-3" : ""}>
            {block.group && (
              <h4 className="px-2.5 pb-1 text-[11px] font-semibold text-text-3">{block.group}</h4>
            )}
            <ul className="flex flex-col gap-0.5">
              {block.sections.map((section) => (
                <SectionNavItem
                  key={section.id}
                  section={section}
                  active={section.id === active}
                  narrow={false}
                  onSelect={() => select(section.id)}
                >
                  {section.id === active && jumps.entries.length >= 2 && (
                    <JumpList entries={jumps.entries} current={jumps.current} onJump={jumps.jump} />
                  )}
                </SectionNavItem>
              ))}
            </ul>
          </div>
        ))
      )}
    </div>
  );

  return (
    <div
      className={`m2-scrim fixed inset-0 z-50 flex items-center justify-center bg-black/60 backdrop-blur-sm ${
        narrow ? "" : "p-6"
      }`}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && !holdEscape) onClose();
      }}
    >
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-label={activeSection?.label ?? title}
        className={`m2-screen flex overflow-hidden bg-bg outline-none ${
          narrow
            ? "h-full w-full flex-col"
            : "h-full max-h-[880px] w-full max-w-[1160px] rounded-2xl shadow-2xl ring-1 ring-line"
        }`}
      >
        <nav
          aria-label={title}
          className={`m2-screen-nav flex bg-surface-1 ${narrow ? "flex-col border-b border-line" : "w-[272px] shrink-0 flex-col"}`}
        >
          {!narrow && (
            <div className="px-4 pb-3 pt-4">
              {header ?? <h2 className="text-[15px] font-semibold">{title}</h2>}
              <label
                className="mt-3 flex h-9 items-center gap-2 rounded-lg bg-surface-2 px-2.5 ring-1 ring-line"
                onMouseEnter={() => searchIcon.current?.startAnimation()}
                onMouseLeave={() => searchIcon.current?.stopAnimation()}
              >
                <SearchIcon ref={searchIcon} size={16} className="shrink-0 text-text-3" />
                <input
                  type="search"
                  value={search}
                  placeholder="Buscar"
                  aria-label="Buscar nas configurações"
                  className="min-w-0 flex-1 select-text bg-transparent text-[13px] text-text-1 outline-none placeholder:text-text-3"
                  onChange={(event) => setSearch(event.target.value)}
                  onKeyDown={(event) => {
                    if (event.key !== "Enter") return;
                    event.preventDefault();
                    const first = shown[0];
                    if (first) select(first.id);
                  }}
                />
              </label>
            </div>
          )}
          {navList}
        </nav>
        <section className="flex min-h-0 min-w-0 flex-1 flex-col">
          <header
            className={`flex shrink-0 items-center justify-between gap-3 border-b border-line ${
              narrow ? "h-12 px-4" : "h-14 px-6"
            }`}
          >
            <h2 className="truncate text-[15px] font-semibold">{activeSection?.label ?? title}</h2>
            <div className="flex items-center gap-2">
              {!narrow && <span className="text-[11px] font-medium text-text-3">ESC</span>}
              <button
                type="button"
                aria-label="Fechar (Esc)"
                className="m2-press flex size-8 items-center justify-center rounded-full text-text-2 hover:bg-surface-2 hover:text-text-1"
                onClick={onClose}
                onMouseEnter={() => closeIcon.current?.startAnimation()}
                onMouseLeave={() => closeIcon.current?.stopAnimation()}
              >
                <XIcon ref={closeIcon} size={18} />
              </button>
            </div>
          </header>
          <div
            ref={(element) => {
              paneRef.current = element;
              setPane(element);
            }}
            className="min-h-0 flex-1 overflow-y-auto"
          >
            <div
              ref={setContent}
              className={`mx-auto w-full max-w-[700px] ${narrow ? "px-4 py-5" : "px-10 py-8"}`}
            >
              {children}
            </div>
          </div>
        </section>
      </div>
    </div>
  );
}
