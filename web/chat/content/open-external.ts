// Every outside link leaves through here: only web addresses, and only after a confirmation unless trusted.
import { createLogger } from "../../shell/logging/logger.ts";
import { confirmDialog } from "../../shell/dialogs/dialog-queue.ts";
import { platform } from "../../shell/platform/platform.ts";
import { isAttachmentFileUrl, isWebUrl } from "./addresses.ts";
import { confirmDownload } from "./download-question.ts";
import { isTrustedAddress, trustHost } from "./trusted-hosts.ts";

const log = createLogger("links");

function hostOf(address: string): string | null {
  try {
    return new URL(address).hostname.toLowerCase() || null;
  } catch {
    return null;
  }
}

export async function openExternalLink(address: string): Promise<void> {
  if (!isWebUrl(address)) {
    log.warn("refused a link that is not a web address");
    return;
  }
  // A link to an uploaded file downloads it: the same question as its card, whoever serves it.
  if (isAttachmentFileUrl(address)) return confirmDownload(address);
  const host = hostOf(address);
  if (isTrustedAddress(address)) {
    await platform.openExternal(address);
    return;
  }
  const answer = await confirmDialog({
    title: "Abrir link externo?",
    message: `Você vai sair da Murvela e abrir:\n${address}\n\nLinks podem levar a golpes ou vírus — só abra se confiar em quem mandou.`,
    confirmLabel: "Abrir",
    extraLabel: host === null ? undefined : `Abrir e confiar em ${host}`,
  });
  if (answer === false) return;
  if (answer === "extra" && host !== null) trustHost(host);
  await platform.openExternal(address);
}
