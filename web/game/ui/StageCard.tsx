// The card the game's panels and dialogs float in over the stage. A press on it stays on it: the stage under it
// would otherwise take it for a walk or a pick.
import type { PointerEvent, ReactNode } from "react";

const keepPress = (event: PointerEvent) => event.stopPropagation();

export function StageCard({
  label,
  dialog = false,
  className,
  children,
}: {
  label: string;
  /** A dialog (a conversation, a prize to take) rather than a panel of the stage. */
  dialog?: boolean;
  /** Where the card sits on the stage, how big it is and how it lays out what it holds. */
  className: string;
  children?: ReactNode;
}) {
  const card = {
    "aria-label": label,
    className: `m2-pop m2-solid absolute ${className}`,
    onPointerDown: keepPress,
  };
  return dialog ? (
    <div role="dialog" {...card}>
      {children}
    </div>
  ) : (
    <section {...card}>{children}</section>
  );
}
