// What one message shows besides its text: images, files, the first invite and one rich view for the first link.
import { inviteCodeFromUrl } from "../../core/session/invites.ts";
import { extractUrls } from "../links.ts";
import { isAttachmentFileUrl, isImageUrl } from "./addresses.ts";

export interface MessageParts {
  showText: boolean;
  images: string[];
  files: string[];
  invite: string | null;
  link: string | null;
}

export function messageParts(text: string): MessageParts {
  const urls = extractUrls(text);
  const images = urls.filter((u) => isImageUrl(u));
  const files = urls.filter((u) => isAttachmentFileUrl(u));
  const inviteUrl = urls.find((u) => inviteCodeFromUrl(u) !== null);
  const link = urls.find((u) => !isImageUrl(u) && inviteCodeFromUrl(u) === null && !isAttachmentFileUrl(u));
  const whole = text.trim();
  const onlyImage = images.length === 1 && whole === images[0];
  const onlyFile = files.length === 1 && whole === files[0];
  return {
    showText: !onlyImage && !onlyFile,
    images,
    files,
    invite: inviteUrl ? inviteCodeFromUrl(inviteUrl) : null,
    link: link ?? null,
  };
}
