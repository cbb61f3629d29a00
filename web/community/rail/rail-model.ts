// What the server rail works out from the session: server colours, badges, the voice disc and a drop's new order.
import type { Server } from "../../core/records.ts";
import { isApiError } from "../../core/session/auth-errors.ts";

/** The hue of a server without an image, from its id: the same id always gets the same colour. */
export function serverHue(id: string): number {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) >>> 0;
  return h % 360;
}

export const badgeText = (count: number): string => (count > 99 ? "99+" : String(count));

export type VoiceIndicator = "live" | "voice" | null;

interface SeatLike {
  sharing: boolean;
}

/** "live" as soon as one person in any room shares, "voice" when a room has people, else nothing. */
export function voiceIndicatorOf(
  server: Pick<Server, "voiceRooms">,
  participantsOf: (roomId: string) => readonly SeatLike[],
): VoiceIndicator {
  let anyone = false;
  for (const room of server.voiceRooms) {
    const people = participantsOf(room.id);
    if (people.some((p) => p.sharing)) return "live";
    if (people.length > 0) anyone = true;
  }
  return anyone ? "voice" : null;
}

/** The order after dropping `dragged` on `target`: directly above it; null when nothing changes. */
export function reorderedServerIds(ids: readonly string[], dragged: string, target: string): string[] | null {
  if (dragged === target || !ids.includes(dragged) || !ids.includes(target)) return null;
  const rest = ids.filter((id) => id !== dragged);
  rest.splice(rest.indexOf(target), 0, dragged);
  return rest;
}

/** The line under the add-server form for a refused create or join. */
export function addServerErrorText(error: unknown): string {
  switch (isApiError(error) ? error.code : null) {
    case "invalid_invite":
      return "Convite não encontrado. Confira o código.";
    case "banned":
      return "Você foi banido deste servidor.";
    case "network":
      return "Servidor fora do ar. Tente de novo.";
    default:
      return "Algo deu errado. Tente de novo.";
  }
}

export const plural = (count: number, one: string, many: string) => (count === 1 ? one : many);
