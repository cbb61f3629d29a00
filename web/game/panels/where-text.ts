// Where a party member is, as the party's card and panel say it.
import { placeFor } from "../core/places.ts";
import type { PartyMember } from "../core/records.ts";

export function whereText(
  member: Pick<PartyMember, "userId" | "room">,
  hereId: string,
  ownId: string,
): string {
  const room = member.room;
  if (!room) return "com o jogo fechado";
  if (room.ownerId === hereId) return "aqui";
  const place = placeFor(room.ownerId);
  if (place) return `em ${place.name}`;
  if (room.ownerId === ownId) return "na sua cabana";
  if (room.ownerId === member.userId) return "na própria cabana";
  return `na cabana de ${room.ownerName}`;
}

/** The member is somewhere else than the room shown, and in the game. */
export const elsewhere = (member: Pick<PartyMember, "room">, hereId: string): boolean =>
  !!member.room && member.room.ownerId !== hereId;
