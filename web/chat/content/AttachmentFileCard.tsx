import { Download, FileText } from "lucide-react";
import { attachmentFileName } from "./addresses.ts";
import { confirmDownload } from "./download-question.ts";

/** A card for a file uploaded to the service; downloading asks first, louder for programs. */
export function AttachmentFileCard({ address }: { address: string }) {
  const name = attachmentFileName(address);
  return (
    <button
      type="button"
      className="m2-card flex w-full max-w-[420px] items-center gap-3 rounded-lg px-3 py-2 text-left"
      onClick={() => void confirmDownload(address)}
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
