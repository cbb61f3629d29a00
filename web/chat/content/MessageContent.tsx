import { MentionText, type OnMention, type ResolveName } from "../MentionText.tsx";
import { parseEmbedUrl } from "./addresses.ts";
import { AttachmentFileCard } from "./AttachmentFileCard.tsx";
import { ChatImage } from "./ChatImage.tsx";
import { InviteCard } from "./InviteCard.tsx";
import { LinkEmbed } from "./LinkEmbed.tsx";
import { messageParts } from "./message-parts.ts";
import { UnfurlCard } from "./UnfurlCard.tsx";

export interface MessageContentProps {
  text: string;
  resolveName: ResolveName;
  ownUserId: string | null;
  onMention?: OnMention;
}

/** The text of a message, then its images, files, invite card and the one rich view of its first other link. */
export function MessageContent({ text, resolveName, ownUserId, onMention }: MessageContentProps) {
  const parts = messageParts(text);
  const extras = parts.images.length > 0 || parts.files.length > 0 || parts.invite || parts.link;
  return (
    <>
      {parts.showText && (
        <span className="[unicode-bidi:isolate]">
          <MentionText text={text} resolveName={resolveName} ownUserId={ownUserId} onMention={onMention} />
        </span>
      )}
      {extras && (
        <span className="mt-1 flex flex-col items-start gap-2 whitespace-normal">
          {parts.images.map((address, i) => (
            <ChatImage key={`i${i}`} address={address} />
          ))}
          {parts.files.map((address, i) => (
            <AttachmentFileCard key={`f${i}`} address={address} />
          ))}
          {parts.invite && <InviteCard code={parts.invite} />}
          {parts.link &&
            (parseEmbedUrl(parts.link) ? (
              <LinkEmbed address={parts.link} />
            ) : (
              <UnfurlCard address={parts.link} />
            ))}
        </span>
      )}
    </>
  );
}
