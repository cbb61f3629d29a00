// Sends the server's invite link to friends, each in their private conversation.
import { Check } from "lucide-react";
import { useState } from "react";
import type { Server, User } from "../../core/records.ts";
import { inviteLink } from "../../core/session/invites.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import { ModalSheet, fieldClass, primaryButton, quietButton } from "../../shell/ui/ModalSheet.tsx";
import { CloseButton } from "../../shell/ui/CloseButton.tsx";

type SendState = "sending" | "sent" | "failed";

/** Friends matching the query, those not in the server first, then by name. */
export function inviteRows(friends: readonly User[], server: Server, query: string): User[] {
  const q = query.trim().toLowerCase();
  const member = new Set(server.members.map((m) => m.id));
  return friends
    .filter((f) => !q || f.name.toLowerCase().includes(q) || (f.username ?? "").toLowerCase().includes(q))
    .sort(
      (a, b) => Number(member.has(a.id)) - Number(member.has(b.id)) || a.name.localeCompare(b.name, "pt-BR"),
    );
}

export function InviteFriendsDialog({ server, onClose }: { server: Server; onClose(): void }) {
  const friends = useSessionSlice("people", (s) => s.friends.friends);
  const { sendDirectMessage } = useSessionActions();
  const [query, setQuery] = useState("");
  const [states, setStates] = useState<Record<string, SendState>>({});
  const users = friends.map((f) => f.user);
  const rows = inviteRows(users, server, query);
  const members = new Set(server.members.map((m) => m.id));
  const label = `Convidar amigos para ${server.name}`;

  const invite = async (friendId: string) => {
    setStates((s) => ({ ...s, [friendId]: "sending" }));
    let sent = false;
    try {
      sent = await sendDirectMessage(friendId, inviteLink(server.inviteCode));
    } catch {
      sent = false;
    }
    setStates((s) => ({ ...s, [friendId]: sent ? "sent" : "failed" }));
  };

  return (
    <ModalSheet
      label={label}
      width="max-w-[420px]"
      className="flex max-h-[min(560px,85vh)] flex-col"
      onClose={onClose}
    >
      <div className="flex items-start gap-2">
        <h2 className="min-w-0 flex-1 text-[15px] font-semibold">{label}</h2>
        <CloseButton className="text-text-2 hover:text-text-1" iconSize={18} onClose={onClose} />
      </div>
      <p className="mt-1 text-[13px] text-text-2">O convite chega na conversa privada de cada um.</p>
      <input
        autoFocus
        value={query}
        placeholder="Buscar amigo"
        className={`${fieldClass} mt-3`}
        onChange={(event) => setQuery(event.target.value)}
      />
      <div className="mt-3 min-h-0 flex-1 overflow-y-auto">
        {rows.length === 0 && (
          <p className="py-6 text-center text-[13px] text-text-3">
            {users.length === 0 ? "Você ainda não tem amigos adicionados." : "Ninguém com esse nome."}
          </p>
        )}
        {rows.map((friend) => {
          const state = states[friend.id];
          return (
            <div key={friend.id} className="flex items-center gap-2.5 py-1.5">
              <Avatar name={friend.name} image={friend.image} size={32} />
              <span className="min-w-0 flex-1">
                <span className="block truncate text-[13px] font-medium">{friend.name}</span>
                {friend.username && (
                  <span className="block truncate text-[11px] text-text-3">@{friend.username}</span>
                )}
              </span>
              {members.has(friend.id) ? (
                <span className="text-[12px] text-text-3">Já está no servidor</span>
              ) : state === "sent" ? (
                <span className="flex items-center gap-1 text-[12px] text-accent">
                  <Check size={14} aria-hidden /> Enviado
                </span>
              ) : (
                <button
                  type="button"
                  disabled={state === "sending"}
                  className={state === "failed" ? quietButton : primaryButton}
                  onClick={() => void invite(friend.id)}
                >
                  {state === "sending" ? "Enviando…" : state === "failed" ? "Tentar de novo" : "Convidar"}
                </button>
              )}
            </div>
          );
        })}
      </div>
    </ModalSheet>
  );
}
