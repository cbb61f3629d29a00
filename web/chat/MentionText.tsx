import type { MouseEvent } from "react";
import { LinkifiedText } from "./LinkifiedText.tsx";
import { mentionTokenPattern } from "../core/mentions.ts";

export type ResolveName = (userId: string) => string | null | undefined;
export type OnMention = (userId: string, x: number, y: number) => void;

export interface MentionTextProps {
  text: string;
  resolveName: ResolveName;
  ownUserId: string | null;
  onMention?: OnMention;
}

function MentionChip({
  userId,
  name,
  own,
  onMention,
}: {
  userId: string;
  name: string;
  own: boolean;
  onMention?: OnMention;
}) {
  const look = own
    ? "bg-accent text-bg font-semibold"
    : "bg-[rgb(var(--accent-rgb)/0.18)] text-accent font-medium";
  const className = `mv-mention rounded px-1 ${look}`;
  if (!onMention)
    return (
      <span className={className} data-own={own || undefined} title={own ? "Você foi marcado" : undefined}>
        @{name}
      </span>
    );
  return (
    <button
      type="button"
      className={`${className} cursor-pointer hover:underline`}
      data-own={own || undefined}
      title={`Ver perfil de ${name}`}
      onClick={(event: MouseEvent) => onMention(userId, event.clientX, event.clientY)}
    >
      @{name}
    </button>
  );
}

/** Text with each mention token drawn as a chip with the person's current name, and links between them. */
export function MentionText({ text, resolveName, ownUserId, onMention }: MentionTextProps) {
  const parts = [];
  let last = 0;
  for (const match of text.matchAll(mentionTokenPattern)) {
    if (match.index > last)
      parts.push(<LinkifiedText key={`t${last}`} text={text.slice(last, match.index)} />);
    const userId = match[1];
    parts.push(
      <MentionChip
        key={`m${match.index}`}
        userId={userId}
        name={resolveName(userId) || "alguém"}
        own={userId === ownUserId}
        onMention={onMention}
      />,
    );
    last = match.index + match[0].length;
  }
  if (last < text.length) parts.push(<LinkifiedText key={`t${last}`} text={text.slice(last)} />);
  return <>{parts}</>;
}
