import { MessageCircle, Sparkles } from "lucide-react";
import { lazy, Suspense, useCallback, useState, type ReactNode } from "react";
import { viewedChannelIdOf } from "../../core/session/state.ts";
import { ChatView } from "../../chat/view/ChatView.tsx";
import { MobileHeader } from "../../shell/layout/MobileHeader.tsx";
import { useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import { mainPaneCase, type MainPaneCase } from "./main-pane-case.ts";
import { NoServersWelcome } from "../../community/rail/NoServersWelcome.tsx";
import { FriendsView } from "../../community/home/FriendsView.tsx";
import { VoiceRoomView } from "../../voice/views/VoiceRoomView.tsx";
import { ServerQuestsPanel } from "../../community/quests/ServerQuestsPanel.tsx";
import { UserContextMenu } from "../../community/menus/UserContextMenu.tsx";
import { openSettings } from "../../settings/settings-door.ts";
import { UserPanel } from "../../voice/panel/UserPanel.tsx";
import { DmCallButton, DmCallPanel } from "../../voice/views/DmCall.tsx";
import { PersonMenuProvider, type PersonMenuProps } from "../../voice/views/person-menu.ts";

// The game screen comes with the game's own chunk, loaded when the game tab is first shown.
const GameView = lazy(() => import("../../game/screen/GameView.tsx").then((m) => ({ default: m.GameView })));

const DM_CALL = { Button: DmCallButton, Panel: DmCallPanel };
const personMenu = (props: PersonMenuProps) => <UserContextMenu {...props} />;

/** A place with nothing chosen yet: the narrow-screen header, and a word on what to do. */
function EmptyState({
  header,
  icon,
  title,
  text,
}: {
  header: string;
  icon: ReactNode;
  title: string;
  text: string;
}) {
  return (
    <>
      <MobileHeader title={header} />
      <div className="flex flex-1 flex-col items-center justify-center gap-2 px-6 text-center">
        <div className="text-text-3">{icon}</div>
        <h2 className="text-[17px] font-semibold">{title}</h2>
        <p className="max-w-[360px] text-[13px] text-text-2">{text}</p>
      </div>
    </>
  );
}

/**
 * Once opened, the game stays mounted while another view is shown: the cat stays where it was and the party's
 * frames (an invitation, a call) still reach the user.
 */
function KeptGame({ shown }: { shown: boolean }) {
  return (
    <Suspense fallback={shown ? <div className="flex-1" /> : null}>
      <GameView
        shown={shown}
        userPanel={<UserPanel dock className="mv-game-bar rounded-xl" openSettings={openSettings} />}
      />
    </Suspense>
  );
}

function paneContent(picked: MainPaneCase): ReactNode {
  switch (picked.view) {
    case "game":
      return null;
    case "friends":
      return <FriendsView />;
    case "dm-chat":
      return <ChatView channelId={picked.channelId} target={picked.target} dmCall={DM_CALL} />;
    case "home-empty":
      return (
        <EmptyState
          header="Início"
          icon={<MessageCircle size={56} aria-hidden />}
          title="Suas conversas"
          text="Clique no nome de alguém em qualquer lugar e escolha “Mensagem” para conversar em particular."
        />
      );
    case "quests":
      return <ServerQuestsPanel server={picked.server} />;
    case "text-chat":
      return <ChatView channelId={picked.channelId} target={picked.target} />;
    case "voice-room":
      return <VoiceRoomView room={picked.room} />;
    case "server-empty":
      return (
        <EmptyState
          header={picked.server.name}
          icon={<Sparkles size={40} aria-hidden />}
          title="Tudo quieto por aqui"
          text="Escolha um canal na lista ao lado — ou crie um servidor no botão +."
        />
      );
    case "no-servers":
      return (
        <>
          <MobileHeader title="Murvela" />
          <NoServersWelcome />
        </>
      );
  }
}

/** The large pane in the middle of the main layout: the view of wherever the user is. */
export function MainView() {
  const homeOpen = useSessionSlice("navigation", (s) => s.homeOpen);
  const homeTab = useSessionSlice("navigation", (s) => s.homeTab);
  const activeDmId = useSessionSlice("navigation", (s) => s.activeDmId);
  const activeServerId = useSessionSlice("navigation", (s) => s.activeServerId);
  const viewedChannelId = useSessionSlice("navigation", viewedChannelIdOf);
  const dms = useSessionSlice("conversations", (s) => s.dms);
  const serverList = useSessionSlice("servers", (s) => s.serverList);
  const access = useSessionSlice("account", (s) => s.access);
  const getServer = useCallback((id: string) => serverList.find((x) => x.id === id) ?? null, [serverList]);
  const picked = mainPaneCase({
    homeOpen,
    homeTab,
    activeDmId,
    dms,
    activeServerId,
    getServer,
    viewedChannelId,
    access,
  });
  const gameShown = picked.view === "game";
  const [gameOpened, setGameOpened] = useState(false);
  if (gameShown && !gameOpened) setGameOpened(true);
  return (
    <main className="m2-main flex min-h-0 min-w-0 flex-1 flex-col overflow-hidden">
      <PersonMenuProvider value={personMenu}>
        {gameOpened && access?.game === true && <KeptGame shown={gameShown} />}
        {paneContent(picked)}
      </PersonMenuProvider>
    </main>
  );
}
