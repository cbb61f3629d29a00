import type { LucideIcon } from "lucide-react";
import type { ButtonHTMLAttributes, Ref } from "react";

interface IconButtonProps extends Omit<
  ButtonHTMLAttributes<HTMLButtonElement>,
  "aria-label" | "children" | "type"
> {
  icon: LucideIcon;
  /** What it does, as a screen reader says it: the button has no text of its own. */
  label: string;
  /** Where the button sits and how it looks; each place has its own. */
  className: string;
  iconSize?: number;
  iconClassName?: string;
  /** A button that sends its form. */
  type?: "button" | "submit";
  ref?: Ref<HTMLButtonElement>;
}

/** A button that shows only an icon. */
export function IconButton({
  icon: Icon,
  label,
  iconSize = 16,
  iconClassName,
  type = "button",
  ...button
}: IconButtonProps) {
  return (
    <button type={type} aria-label={label} {...button}>
      <Icon size={iconSize} className={iconClassName} aria-hidden />
    </button>
  );
}
