// The frame the game's panels share: a card with its title, "Fechar" and a scrolling body; side panels sit at the
// top right, stage panels fill the stage.
import type { ReactNode } from "react";
import { CloseButton } from "../../shell/ui/CloseButton.tsx";
import { StageCard } from "./StageCard.tsx";

/** The header's "Fechar" of every game panel. */
export function PanelCloseButton({ onClose }: { onClose(): void }) {
  return <CloseButton title="Fechar" className="m2-press rounded-md p-1" onClose={onClose} />;
}

export function PanelFrame({
  title,
  onClose,
  place,
  header,
  children,
}: {
  title: string;
  onClose(): void;
  /** Where the card sits on the stage, and how big it is. */
  place: string;
  /** More of the header, between the title and "Fechar". */
  header?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <StageCard label={title} className={`z-20 flex flex-col rounded-xl ${place}`}>
      <header className="flex items-center gap-3 px-4 pb-2 pt-3">
        <h2 className="text-[15px] font-semibold">{title}</h2>
        <div className="flex min-w-0 flex-1 items-center gap-2">{header}</div>
        <PanelCloseButton onClose={onClose} />
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto px-4 pb-4">{children}</div>
    </StageCard>
  );
}

export function SidePanel({
  title,
  onClose,
  children,
}: {
  title: string;
  onClose(): void;
  children?: ReactNode;
}) {
  return (
    <PanelFrame
      title={title}
      onClose={onClose}
      place="right-3 top-3 max-h-[calc(100%-24px)] w-[440px] max-w-[calc(100%-24px)]"
    >
      {children}
    </PanelFrame>
  );
}
