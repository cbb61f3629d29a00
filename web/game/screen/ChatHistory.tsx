// While Z is held: the room's chat, newest at the bottom.
import type { RoomView } from "../room/room-frames.ts";

export function ChatHistory({ chat }: { chat: RoomView["chat"] }) {
  return (
    <div
      aria-label="Histórico do chat"
      className="absolute bottom-14 left-3 z-20 flex max-h-[50%] w-[360px] flex-col gap-0.5 overflow-y-auto rounded-lg bg-[#14101cee] p-3 text-xs text-white"
    >
      {chat.map((line, i) => (
        <div key={i}>
          <b>{line.name}</b>{" "}
          <span className="opacity-60">
            {new Date(line.time).toLocaleTimeString("pt-BR", { hour: "2-digit", minute: "2-digit" })}
          </span>{" "}
          <span>{line.text}</span>
        </div>
      ))}
    </div>
  );
}
