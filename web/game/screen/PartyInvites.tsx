// Top centre: the party invitations waiting for an answer, and the leader's call to another room.
import type { PartyInvite } from "../core/records.ts";
import { placeFor } from "../core/places.ts";
import type { GameScreen, ScreenSnapshot } from "./game-screen.ts";

export function PartyInvites({
  screen,
  snap,
  invites,
  ownId,
}: {
  screen: GameScreen;
  snap: ScreenSnapshot;
  invites: readonly PartyInvite[];
  ownId: string;
}) {
  const room = snap.room;
  const goTo = screen.goTo;
  return (
    <div className="absolute left-1/2 top-3 z-10 flex w-[320px] -translate-x-1/2 flex-col gap-2">
      {invites.map((invite) => (
        <div key={invite.partyId} className="m2-pop m2-solid rounded-lg p-3 text-sm">
          <p>
            <b>{invite.from.name}</b> convidou você pro grupo
            {invite.members > 1 ? ` (${invite.members} gatos)` : ""}.
          </p>
          <div className="mt-2 flex gap-2">
            <button
              type="button"
              className="m2-primary m2-press rounded-md px-3 py-1 text-xs"
              onClick={() => screen.party.answer(invite, true)}
            >
              Entrar no grupo
            </button>
            <button
              type="button"
              className="m2-press rounded-md px-3 py-1 text-xs"
              onClick={() => screen.party.answer(invite, false)}
            >
              Agora não
            </button>
          </div>
        </div>
      ))}
      {snap.callCard && snap.callCard.ownerId !== room && (
        <div className="m2-pop m2-solid rounded-lg p-3 text-sm">
          <p>
            <b>{snap.callCard.by}</b> está chamando o grupo pra{" "}
            {placeFor(snap.callCard.ownerId)?.name ??
              (snap.callCard.ownerId === ownId ? "sua cabana" : `cabana de ${snap.callCard.ownerName}`)}
            .
          </p>
          <div className="mt-2 flex gap-2">
            <button
              type="button"
              className="m2-primary m2-press rounded-md px-3 py-1 text-xs"
              onClick={() => {
                goTo(snap.callCard!.ownerId);
                screen.dropCall();
              }}
            >
              Ir pra lá
            </button>
            <button type="button" className="m2-press rounded-md px-3 py-1 text-xs" onClick={screen.dropCall}>
              Agora não
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
