import { Download, FileText } from "lucide-react";
import { confirmDialog } from "../../shell/dialogs/dialog-queue.ts";
import { platform } from "../../shell/platform/platform.ts";
import { attachmentFileName, isExecutableName } from "./addresses.ts";

async function download(address: string, name: string): Promise<void> {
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

/** A card for a file uploaded to the service; downloading asks first, louder for programs. */
export function AttachmentFileCard({ address }: { address: string }) {
  const name = attachmentFileName(address);
  return (
    <button
      type="button"
      className="m2-card flex w-full max-w-[420px] items-center gap-3 rounded-lg px-3 py-2 text-left"
      onClick={() => void download(address, name)}
    >
      <FileText size={28} className="shrink-0 text-accent" aria-hidden />
      <span className="min-w-0 flex-1">
        <span className="block truncate text-[14px] font-medium text-text-1">{name}</span>
        <span className="flex items-center gap-1 text-[12px] text-text-3">
          <Download size={12} aria-hidden /> Baixar arquivo
        </span>
      </span>
    </button>
  );
}
