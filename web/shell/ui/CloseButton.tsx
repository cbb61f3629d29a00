import { X } from "lucide-react";
import { IconButton } from "./IconButton.tsx";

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
export function CloseButton({ onClose, label = "Fechar", ...look }: CloseButtonProps) {
  return <IconButton icon={X} label={label} onClick={onClose} {...look} />;
}
