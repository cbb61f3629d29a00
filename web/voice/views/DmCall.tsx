// A direct conversation's call: the button in the chat's header, and the room view under it while anyone is in.
import { Phone, PhoneOff } from "lucide-react";
import { ignoreFailure } from "../../core/failures.ts";
import type { User, VoiceRoom } from "../../core/records.ts";
import { useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import { VoiceRoomView } from "./VoiceRoomView.tsx";

/** Whether anyone at all is in the conversation's call. */
const useCallBusy = (dmId: string) =>
  useSessionSlice("calls", (s) => Object.values(s.voiceStates).some((v) => v.roomId === dmId));

export function DmCallButton({ dmId, other }: { dmId: string; other: User }) {
  const inThisCall = useSessionSlice("calls", (s) => s.connectedRoomId === dmId);
  const busy = useCallBusy(dmId);
  const { joinRoom, leaveRoom } = useSessionActions();
  const base = "m2-press flex h-8 items-center gap-1.5 rounded-full px-3 text-[13px] font-semibold";
  if (inThisCall)
    return (
      <button type="button" className={`${base} bg-danger text-white`} onClick={() => void leaveRoom()}>
        <PhoneOff size={15} aria-hidden />
        Sair da chamada
      </button>
    );
  const join = () =>
    void joinRoom(dmId).catch(ignoreFailure("the session keeps the failure for the call's panel"));
  return busy ? (
    <button
      type="button"
      title="Entrar na chamada"
      className={`${base} animate-pulse bg-accent text-white`}
      onClick={join}
    >
      <Phone size={15} aria-hidden />
      Entrar na chamada
    </button>
  ) : (
    <button
      type="button"
      title={`Ligar para ${other.name}`}
      className={`${base} bg-surface-2 text-text-1`}
      onClick={join}
    >
      <Phone size={15} aria-hidden />
      Ligar
    </button>
  );
}

export function DmCallPanel({ dmId, other }: { dmId: string; other: User }) {
  const inThisCall = useSessionSlice("calls", (s) => s.connectedRoomId === dmId);
  const busy = useCallBusy(dmId);
  // A call that could not start stays in sight with its failure, under the way to try again.
  const failed = useSessionSlice("calls", (s) => s.joinFailure?.roomId === dmId);
  if (!inThisCall && !busy && !failed) return null;
  const room: VoiceRoom = {
    id: dmId,
    serverId: "",
    name: `Chamada com ${other.name}`,
    position: 0,
    categoryId: null,
  };
  return (
    <div data-call-panel className="flex h-[300px] shrink-0 flex-col border-b border-line max-md:h-[240px]">
      <VoiceRoomView room={room} />
    </div>
  );
}
