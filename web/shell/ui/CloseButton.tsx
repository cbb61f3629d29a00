import { X } from "lucide-react";

interface CloseButtonProps {
  onClose(): void;
  /** Where the button sits and how it looks; each place that closes has its own. */
  className: string;
  iconSize?: number;
  iconClassName?: string;
  label?: string;
  title?: string;
}

/** The cross that closes a card, a dialog or a panel. */
export function CloseButton({
  onClose,
  className,
  iconSize = 16,
  iconClassName,
  label = "Fechar",
  title,
}: CloseButtonProps) {
  return (
    <button type="button" aria-label={label} title={title} className={className} onClick={onClose}>
      <X size={iconSize} className={iconClassName} aria-hidden />
    </button>
  );
}
