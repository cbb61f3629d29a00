// The composer's pending files: the limits on what may be added, and how the box describes them.

export const MAX_PENDING_ATTACHMENTS = 10;
export const MAX_ATTACHMENT_BYTES = 104_857_600;

const MIB = 1024 * 1024;

export function formatSize(bytes: number): string {
  if (bytes < MIB) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  return `${(bytes / MIB).toFixed(1)} MB`;
}

export interface AddedFiles {
  files: File[];
  tooLarge: boolean;
}

/** The pending list after adding: oversized files left out, the first ten kept. */
export function addAttachments(pending: readonly File[], incoming: readonly File[]): AddedFiles {
  const fitting = incoming.filter((f) => f.size <= MAX_ATTACHMENT_BYTES);
  return {
    files: [...pending, ...fitting].slice(0, MAX_PENDING_ATTACHMENTS),
    tooLarge: fitting.length < incoming.length,
  };
}

export function attachmentSummary(files: readonly File[]): string {
  const first = files[0]?.name || "Imagem colada";
  const others = files.length - 1;
  if (others <= 0) return first;
  return `${first} e mais ${others} ${files.length === 2 ? "arquivo" : "arquivos"}`;
}

export const totalSize = (files: readonly File[]) => files.reduce((sum, f) => sum + f.size, 0);
