import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { pictureUrl } from "../content/addresses.ts";
import type { MentionCandidate } from "../mentions.ts";
import { SuggestionList } from "./SuggestionList.tsx";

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
    <SuggestionList
      label="Marcar alguém"
      headingClassName="uppercase"
      items={candidates}
      keyOf={(c) => c.id}
      highlight={highlight}
      onHighlight={onHighlight}
      onPick={onPick}
      renderItem={(c) => (
        <>
          <Avatar name={c.name} image={pictureUrl(c.image)} size={22} />
          <span className="truncate text-text-1">{c.name}</span>
          {c.username && <span className="truncate text-text-3">@{c.username}</span>}
          {c.id === ownUserId && <span className="text-text-3">(você)</span>}
        </>
      )}
    />
  );
}
