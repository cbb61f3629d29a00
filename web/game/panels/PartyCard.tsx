// The party's small card at the top left: who is in it and where each one is.
import { Crown } from "lucide-react";
import { PARTY_MAX, type Party } from "../core/records.ts";
import { PortraitCanvas } from "../ui/PixelArt.tsx";
import { accents } from "./colours.ts";
import { elsewhere, whereText } from "./where-text.ts";

export function PartyCard({
  party,
  selfId,
  hereId,
  onGoTo,
  onOpen,
}: {
  party: Party;
  selfId: string;
  hereId: string;
  onGoTo(ownerId: string): void;
  onOpen(): void;
}) {
  return (
    <div
      className="m2-press w-56 cursor-pointer rounded-lg bg-[#14101cdd] p-2 text-xs text-white"
      data-testid="party-card"
      onClick={onOpen}
    >
      <div className="mb-1 flex items-center justify-between font-semibold" style={{ color: accents.party }}>
        <span>Grupo</span>
        <span>{`${party.members.length}/${PARTY_MAX}`}</span>
      </div>
      {party.members.map((member) => {
        const away = member.userId !== selfId && elsewhere(member, hereId);
        const name = member.userId === selfId ? "Você" : member.name;
        return (
          <div
            key={member.userId}
            className="flex items-center gap-1.5 rounded px-1 py-0.5 hover:bg-white/10"
            title={away ? `Ir até ${member.name}` : undefined}
            onClick={(event) => {
              if (!away) return;
              event.stopPropagation();
              onGoTo(member.room!.ownerId);
            }}
          >
            <PortraitCanvas look={member.look} />
            <span className="truncate font-semibold">{name}</span>
            {member.leader && <Crown size={12} aria-label="Líder" style={{ color: accents.quest }} />}
            <span className="ml-auto truncate" style={away ? { color: accents.party } : { opacity: 0.7 }}>
              {whereText(member, hereId, selfId)}
            </span>
          </div>
        );
      })}
    </div>
  );
}
