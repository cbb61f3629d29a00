// The session's calls: the voice room the user is in and joining one. Until the session carries its calls, the
// user is never in a room and "joining" one from the switcher shows it.
import type { Session } from "../../core/session/session.ts";
import type { VoiceRoom } from "../../core/records.ts";
import { ignoreFailure } from "../../core/failures.ts";

interface CallsPart {
  connectedRoomId?: string | null;
  joinRoom?: (roomId: string) => Promise<unknown>;
}

export function connectedRoomIdOf(session: Session): string | null {
  return (session as Session & CallsPart).connectedRoomId ?? null;
}

/** Joins the room; failures are the session's to report. */
export async function joinRoomOf(session: Session, room: VoiceRoom): Promise<void> {
  const { joinRoom } = session as Session & CallsPart;
  if (joinRoom) {
    await joinRoom(room.id).catch(ignoreFailure("the session reports a failed join itself"));
    return;
  }
  session.selectServer(room.serverId);
  session.viewChannel(room.id);
}
