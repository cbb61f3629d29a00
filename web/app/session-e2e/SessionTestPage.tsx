import { useEffect, useState } from "react";
import { encodeMentions } from "../../chat/mentions.ts";
import { AuthScreen } from "../../shell/auth/AuthScreen.tsx";
import { useSession } from "../../shell/session/SessionProvider.tsx";

/** The sign-in screen while signed out; else the bare state a test reads: servers, counts, one channel's chat. */
export function SessionTestPage() {
  const session = useSession();
  if (session.authRestoring) return <p data-testid="restoring">Carregando…</p>;
  if (!session.user) return <AuthScreen />;
  return <SignedIn />;
}

function SignedIn() {
  const s = useSession();
  const [draft, setDraft] = useState("");
  const viewed = s.homeOpen ? null : s.viewedChannelId;
  const server = s.activeServerId ? s.getServer(s.activeServerId) : null;
  const { ensureHistory } = s;
  useEffect(() => {
    if (viewed) void ensureHistory(viewed);
  }, [viewed, ensureHistory]);

  return (
    <main data-testid="signed-in" className="p-4 text-zinc-100">
      <p data-testid="user">{s.user!.name}</p>
      <p data-testid="gateway">{s.gatewayStatus}</p>
      {s.serverList.map((x) => (
        <section key={x.id} data-server={x.name}>
          <button onClick={() => s.selectServer(x.id)}>{x.name}</button>
          <span data-testid={`unread-${x.name}`}>{s.unreadInServer(x.id)}</span>
          <span data-testid={`mentions-${x.name}`}>{s.mentionsInServer(x.id)}</span>
          {x.textChannels.map((c) => (
            <button
              key={c.id}
              data-channel={c.name}
              onClick={() => {
                s.selectServer(x.id);
                s.viewChannel(c.id);
              }}
            >
              #{c.name} {s.channelUnread[c.id] ?? 0}/{s.channelMentions[c.id] ?? 0}
            </button>
          ))}
        </section>
      ))}
      <ul data-testid="messages">
        {viewed &&
          s.getMessages(viewed).map((m) => (
            <li key={m.clientKey ?? m.id}>
              {m.authorName}: {m.content}
              {m.failed && ` (${m.failed})`}
            </li>
          ))}
      </ul>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          if (viewed && s.sendMessage(viewed, encodeMentions(draft, server?.members ?? []))) setDraft("");
        }}
      >
        <input placeholder="Mensagem" value={draft} onChange={(e) => setDraft(e.target.value)} />
      </form>
      <button onClick={() => void s.logout()}>Sair</button>
      <button onClick={s.addAnotherAccount}>Adicionar conta</button>
    </main>
  );
}
