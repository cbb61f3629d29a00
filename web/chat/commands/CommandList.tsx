import type { BotCommand } from "./bot-commands.ts";

export interface CommandListProps {
  heading: string;
  commands: readonly BotCommand[];
  highlight: number;
  onHighlight(index: number): void;
  onPick(command: BotCommand): void;
}

/** The composer's "/" command list for the bot. */
export function CommandList({ heading, commands, highlight, onHighlight, onPick }: CommandListProps) {
  return (
    <div className="m2-pop mb-2 rounded-lg p-1" role="listbox" aria-label={heading}>
      <div className="px-2 py-1 text-[11px] font-semibold tracking-wide text-text-3">{heading}</div>
      {commands.map((c, i) => (
        <div
          key={c.name}
          role="option"
          aria-selected={i === highlight}
          className={`flex cursor-pointer items-baseline gap-2 rounded-md px-2 py-1 text-[14px] ${
            i === highlight ? "bg-surface-3" : ""
          }`}
          onMouseEnter={() => onHighlight(i)}
          onMouseDown={(event) => {
            // Keeps the focus in the input.
            event.preventDefault();
            onPick(c);
          }}
        >
          <span className="shrink-0 font-semibold text-text-1">/{c.name}</span>
          {c.args && <span className="shrink-0 text-text-2">{c.args}</span>}
          <span className="min-w-0 flex-1 truncate text-[12px] text-text-3">{c.desc}</span>
        </div>
      ))}
    </div>
  );
}
