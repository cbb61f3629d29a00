// The session's calls as the shell's views use them: the room the user is in, and joining one.
import type { Session } from "../../core/session/session.ts";
import type { VoiceRoom } from "../../core/records.ts";
import { ignoreFailure } from "../../core/failures.ts";

export const connectedRoomIdOf = (session: Session): string | null => session.connectedRoomId;

/** Joins the room; failures are the engine's to report. */
export async function joinRoomOf(session: Session, room: VoiceRoom): Promise<void> {
  await session.joinRoom(room.id).catch(ignoreFailure("the engine reports a failed join itself"));
}
