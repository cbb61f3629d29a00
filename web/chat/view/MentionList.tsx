import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { pictureUrl } from "../content/addresses.ts";
import type { MentionCandidate } from "../mentions.ts";

export interface MentionListProps {
  candidates: readonly MentionCandidate[];
  highlight: number;
  ownUserId: string | null;
  onHighlight(index: number): void;
  onPick(candidate: MentionCandidate): void;
}

/** The composer's "@" autocomplete list. */
export function MentionList({ candidates, highlight, ownUserId, onHighlight, onPick }: MentionListProps) {
  return (
    <div className="m2-pop mb-2 rounded-lg p-1" role="listbox" aria-label="Marcar alguém">
      <div className="px-2 py-1 text-[11px] font-semibold tracking-wide text-text-3 uppercase">
        Marcar alguém
      </div>
      {candidates.map((c, i) => (
        <div
          key={c.id}
          role="option"
          aria-selected={i === highlight}
          className={`flex cursor-pointer items-center gap-2 rounded-md px-2 py-1 text-[14px] ${
            i === highlight ? "bg-surface-3" : ""
          }`}
          onMouseEnter={() => onHighlight(i)}
          onMouseDown={(event) => {
            event.preventDefault();
            onPick(c);
          }}
        >
          <Avatar name={c.name} image={pictureUrl(c.image)} size={22} />
          <span className="truncate text-text-1">{c.name}</span>
          {c.username && <span className="truncate text-text-3">@{c.username}</span>}
          {c.id === ownUserId && <span className="text-text-3">(você)</span>}
        </div>
      ))}
    </div>
  );
}
