import { memo, type CSSProperties } from "react";
import { MessageContent } from "./content/MessageContent.tsx";
import type { OnMention, ResolveName } from "./MentionText.tsx";

export interface MessageTextProps {
  text: string;
  editedAt: number | null | undefined;
  style?: CSSProperties;
  resolveName: ResolveName;
  ownUserId: string | null;
  onMention?: OnMention;
}

/** One message's body, with "(editado)" after it once edited; redrawn only when an input changes. */
export const MessageText = memo(function MessageText({
  text,
  editedAt,
  style,
  resolveName,
  ownUserId,
  onMention,
}: MessageTextProps) {
  return (
    <div
      className="mv-message-text whitespace-pre-wrap [overflow-wrap:anywhere] text-[14px] leading-[1.4] text-text-1"
      style={style}
    >
      <MessageContent text={text} resolveName={resolveName} ownUserId={ownUserId} onMention={onMention} />
      {editedAt ? <span className="ml-1 text-[11px] text-text-3">(editado)</span> : null}
    </div>
  );
});
