import { SuggestionList } from "../view/SuggestionList.tsx";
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
    <SuggestionList
      label={heading}
      rowAlign="items-baseline"
      items={commands}
      keyOf={(c) => c.name}
      highlight={highlight}
      onHighlight={onHighlight}
      onPick={onPick}
      renderItem={(c) => (
        <>
          <span className="shrink-0 font-semibold text-text-1">/{c.name}</span>
          {c.args && <span className="shrink-0 text-text-2">{c.args}</span>}
          <span className="min-w-0 flex-1 truncate text-[12px] text-text-3">{c.desc}</span>
        </>
      )}
    />
  );
}
