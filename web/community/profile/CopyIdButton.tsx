import { Copy } from "lucide-react";
import { useEffect, useState } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import { IconButton } from "../../shell/ui/IconButton.tsx";

/** "Copiar ID": puts the account id on the clipboard and says "ID copiado" for a moment. */
export function CopyIdButton({
  userId,
  title,
  holdMs,
  round = false,
}: {
  userId: string;
  title: string;
  holdMs: number;
  round?: boolean;
}) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), holdMs);
    return () => clearTimeout(timer);
  }, [copied, holdMs]);
  const copy = () => {
    void (async () => {
      await navigator.clipboard.writeText(userId);
      setCopied(true);
    })().catch(ignoreFailure("a clipboard refusal leaves the button as it was"));
  };
  const label = copied ? "ID copiado" : title;
  if (round)
    return (
      <IconButton
        icon={Copy}
        iconSize={14}
        title={label}
        label={label}
        className="m2-press grid size-8 place-items-center rounded-full bg-black/50 text-white hover:bg-black/70"
        onClick={copy}
      />
    );
  return (
    <button
      type="button"
      title={title}
      className="m2-press inline-flex h-7 items-center gap-1.5 rounded-full bg-surface-2 px-2.5 text-[12px] font-medium text-text-2 hover:bg-surface-3"
      onClick={copy}
    >
      <Copy size={12} aria-hidden />
      {copied ? "ID copiado" : "Copiar ID"}
    </button>
  );
}
