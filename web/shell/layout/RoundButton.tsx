import type { ReactNode, Ref } from "react";

/** A round icon button of the narrow-screen headers, named by its label. */
export function RoundButton({
  label,
  size,
  onClick,
  children,
  ref,
}: {
  ref?: Ref<HTMLButtonElement>;
  label: string;
  size: 9 | 10;
  onClick(): void;
  children: ReactNode;
}) {
  return (
    <button
      ref={ref}
      type="button"
      aria-label={label}
      title={label}
      className={`m2-press flex ${size === 10 ? "size-10" : "size-9"} shrink-0 items-center justify-center rounded-full text-text-2 hover:bg-surface-2`}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
