// Downloading an uploaded file asks first, louder for programs: from its card and from a link to it alike.
import { confirmDialog } from "../../shell/dialogs/dialog-queue.ts";
import { platform } from "../../shell/platform/platform.ts";
import { attachmentFileName, isExecutableName } from "./addresses.ts";

export async function confirmDownload(address: string): Promise<void> {
  const name = attachmentFileName(address);
  const answer = isExecutableName(name)
    ? await confirmDialog({
        title: "⚠️ Arquivo executável",
        message: `"${name}" é um EXECUTÁVEL — pode instalar vírus na sua máquina. Só baixe se você confia 100% em quem mandou e estava esperando esse arquivo.`,
        confirmLabel: "Baixar mesmo assim",
        danger: true,
      })
    : await confirmDialog({
        title: "Baixar arquivo?",
        message: `Arquivos podem conter vírus. Baixe "${name}" só se confiar em quem mandou.`,
        confirmLabel: "Baixar",
      });
  if (answer === true) await platform.openExternal(address);
}
