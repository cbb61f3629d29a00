// The party's panel: its members and where they are, the leader's controls, pending invitations and whom to invite.
import { Crown } from "lucide-react";
import { PARTY_MAX, type Party } from "../core/records.ts";
import type { RosterEntry } from "../room/room-frames.ts";
import { PortraitCanvas } from "../ui/PixelArt.tsx";
import { accents } from "./colours.ts";
import { inviteList } from "./party-rules.ts";
import { elsewhere, whereText } from "./where-text.ts";

const button =
  "m2-press rounded-md px-2 py-1 text-xs font-semibold ring-1 ring-current/20 disabled:opacity-40";

export function PartyPanel({
  party,
  selfId,
  hereId,
  cats,
  onInvite,
  onGoTo,
  onKick,
  onLead,
  onCall,
  onLeave,
}: {
  party: Party | null;
  selfId: string;
  hereId: string;
  cats: Record<string, RosterEntry>;
  onInvite(userId: string): void;
  onGoTo(ownerId: string): void;
  onKick(userId: string): void;
  onLead(userId: string): void;
  onCall(): void;
  onLeave(): void;
}) {
  const leader = !!party?.members.some((m) => m.userId === selfId && m.leader);
  const invites = inviteList(party, selfId, cats);
  return (
    <div className="flex flex-col gap-3 text-sm">
      {!party && (
        <p className="opacity-80">
          {`Um grupo anda junto: cada um vê onde os outros estão e entra na mesma cabana ou lugar. Cabem até ${PARTY_MAX} gatos. Convide quem está aqui com você.`}
        </p>
      )}
      {party && (
        <ul className="flex flex-col gap-2" aria-label="Membros">
          {party.members.map((member) => {
            const self = member.userId === selfId;
            const away = !self && elsewhere(member, hereId);
            return (
              <li key={member.userId} className="flex flex-col gap-1 rounded-lg bg-black/10 p-2">
                <div className="flex items-center gap-2">
                  <PortraitCanvas look={member.look} zoom={1.5} />
                  <div className="min-w-0 flex-1">
                    <div className="flex items-center gap-1.5 font-semibold">
                      <span className="truncate">{`${member.name}${self ? " (você)" : ""}`}</span>
                      {member.leader && (
                        <span
                          className="flex items-center gap-0.5 rounded px-1 text-[10px]"
                          style={{ background: accents.quest, color: "#1c1622" }}
                        >
                          <Crown size={10} aria-hidden />
                          Líder
                        </span>
                      )}
                    </div>
                    <div className="text-xs" style={away ? { color: accents.party } : { opacity: 0.7 }}>
                      {whereText(member, hereId, selfId)}
                    </div>
                  </div>
                  {away && (
                    <button type="button" className={button} onClick={() => onGoTo(member.room!.ownerId)}>
                      Ir até
                    </button>
                  )}
                </div>
                {leader && !self && (
                  <div className="flex flex-wrap gap-1">
                    <button
                      type="button"
                      title="Passar a liderança"
                      className={button}
                      onClick={() => onLead(member.userId)}
                    >
                      {`Passar a liderança pra ${member.name}`}
                    </button>
                    <button
                      type="button"
                      title="Tirar do grupo"
                      className={button}
                      onClick={() => onKick(member.userId)}
                    >
                      {`Tirar ${member.name} do grupo`}
                    </button>
                  </div>
                )}
              </li>
            );
          })}
          {party.pending.map((pending) => (
            <li key={pending.userId} className="flex items-center gap-2 rounded-lg bg-black/5 p-2 text-xs">
              <span className="flex-1 opacity-80">{`${pending.name} ainda não respondeu`}</span>
              {leader && (
                <button type="button" className={button} onClick={() => onKick(pending.userId)}>
                  Cancelar
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
      <section aria-label="Convidar quem está aqui" className="flex flex-col gap-1.5">
        <h3 className="text-xs font-semibold uppercase opacity-70">Convidar quem está aqui</h3>
        {invites.nobody ? (
          <p className="text-xs opacity-70">{invites.nobody}</p>
        ) : (
          invites.choices.map((choice) => (
            <div key={choice.userId} className="flex items-center gap-2">
              {cats[choice.userId] && <PortraitCanvas look={cats[choice.userId]!.look} />}
              <span className="flex-1 truncate">{choice.name}</span>
              <button
                type="button"
                disabled={invites.full}
                title={invites.full ? "O grupo está cheio" : undefined}
                className={button}
                onClick={() => onInvite(choice.userId)}
              >
                Convidar
              </button>
            </div>
          ))
        )}
      </section>
      {party && (
        <div className="flex flex-wrap gap-2">
          {leader && (
            <button
              type="button"
              className="m2-primary m2-press rounded-md px-3 py-1.5 text-xs"
              onClick={onCall}
            >
              Chamar o grupo pra cá
            </button>
          )}
          <button type="button" className={button} onClick={onLeave}>
            Sair do grupo
          </button>
        </div>
      )}
    </div>
  );
}
