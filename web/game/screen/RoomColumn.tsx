// Top left: the room's pills (title, clock, coins, stage, daily prize, loot box), the party and quest cards, and
// the column of buttons that go somewhere or open a panel.
import { Calendar, Cat, Coins, Gift } from "lucide-react";
import { EARNED_PER_DAY_MAX, type GameHome, type Party } from "../core/records.ts";
import { LOBBY_ID, placeFor } from "../core/places.ts";
import { streakDay } from "../core/rules.ts";
import { LootPill } from "../panels/LootPill.tsx";
import { PartyCard } from "../panels/PartyCard.tsx";
import { QuestCard } from "../panels/QuestCard.tsx";
import { game } from "../store/game-store.ts";
import { Pill } from "../ui/Pill.tsx";
import { SideButton } from "../ui/SideButton.tsx";
import { GameClock } from "./GameClock.tsx";
import type { GameScreen, ScreenSnapshot } from "./game-screen.ts";
import { noCabinYet } from "./navigation.ts";
import { stageState } from "./screen-rules.ts";
import { columnMaxHeight } from "./stage-layout.ts";
import { storyPreview } from "./story-switch.ts";

interface ColumnProps {
  screen: GameScreen;
  snap: ScreenSnapshot;
  home: GameHome | null;
  party: Party | null;
  ownId: string;
  title: string;
  builderMode: boolean;
}

export function RoomColumn(props: ColumnProps) {
  const { snap, party, home } = props;
  return (
    <div
      className="pointer-events-none absolute left-3 top-3 z-10 flex max-w-[60%] flex-col gap-2"
      // the pills wrap short of the boss bar at the top centre
      style={{
        maxHeight: columnMaxHeight,
        ...(snap.boss ? { maxWidth: "calc(50% - min(180px, 35%) - 20px)" } : {}),
      }}
    >
      <RoomPills {...props} />
      {!snap.decorating && (party || (storyPreview && home)) && <RoomCards {...props} />}
      <RoomButtons {...props} />
    </div>
  );
}

function RoomPills({ screen, snap, home, title }: ColumnProps) {
  const { view, entered } = snap;
  const place = placeFor(snap.room);
  return (
    <div className="pointer-events-auto flex flex-wrap gap-1.5">
      <div className="max-md:hidden">
        <Pill>
          <Cat size={14} aria-hidden />
          <span>{title}</span>
          {entered && (
            <span className="opacity-70">{view.headcount <= 1 ? "só você" : `${view.headcount} gatos`}</span>
          )}
        </Pill>
      </div>
      <Pill title="Hora de Brasília — o dia passa por aqui dentro também">
        <GameClock />
        {/* chat times are the machine's: this one says whose it is */}
        <span className="opacity-70">Brasília</span>
      </Pill>
      <Pill
        title={`Suas moedas. Hoje você ganhou ${home?.earnedToday ?? 0} de ${EARNED_PER_DAY_MAX} por tempo em chamada com alguém ou jogando.`}
      >
        <Coins size={14} aria-hidden />
        <span>{home ? home.coins : "…"}</span>
      </Pill>
      {place?.dungeon && snap.arena.stage > 0 && (
        <Pill title="Limpe a sala pra abrir o portão do fundo e seguir pra próxima fase">
          <span>{`Fase ${snap.arena.stage}`}</span>
          <span className="opacity-70">{stageState(snap.arena)}</span>
        </Pill>
      )}
      {home && (
        <button
          type="button"
          className="m2-press rounded-full"
          style={home.dailyReady ? { boxShadow: "0 0 0 2px #f2cf4a" } : undefined}
          onClick={screen.toggleDaily}
        >
          <Pill title="Recompensa diária: moedas todo dia e um móvel surpresa a cada 10 dias seguidos">
            {home.dailyReady ? <Gift size={14} aria-hidden /> : <Calendar size={14} aria-hidden />}
            <span>{home.dailyReady ? "Recompensa de hoje" : `Dia ${streakDay(home.streak)}/10`}</span>
          </Pill>
        </button>
      )}
      {home && <LootPill home={home} onOpen={() => void game.openLoot()} />}
    </div>
  );
}

function RoomCards({ screen, snap, home, party, ownId }: ColumnProps) {
  const room = snap.room;
  const goTo = screen.goTo;
  const toggle = screen.togglePanel;
  return (
    <div className="pointer-events-auto flex flex-col gap-2 max-md:hidden">
      {party && (
        <PartyCard party={party} selfId={ownId} hereId={room} onGoTo={goTo} onOpen={() => toggle("party")} />
      )}
      {storyPreview && home && (
        <QuestCard
          story={home.story}
          hereId={room}
          letters={snap.letters}
          onGoTo={goTo}
          onOpen={() => toggle("quests")}
        />
      )}
    </div>
  );
}

function RoomButtons({ screen, snap, home, party, ownId, builderMode }: ColumnProps) {
  const { room, panel, decorating } = snap;
  const mine = room === ownId;
  const hasCabin = !!home && !noCabinYet(home);
  const goTo = screen.goTo;
  const toggle = screen.togglePanel;
  const toggleDecorating = screen.toggleDecorating;
  return (
    <div className="pointer-events-auto flex min-h-0 w-40 flex-col flex-wrap content-start gap-1 [&>*]:w-40">
      {room !== LOBBY_ID && <SideButton label="Praça" onClick={() => goTo(LOBBY_ID)} />}
      {/* the cabin is there once Moeda's gift is taken too */}
      {!mine && hasCabin && <SideButton label="Minha cabana" onClick={() => goTo(null)} />}
      {mine && (
        <>
          <SideButton
            label={decorating ? "Pronto" : "Decorar"}
            active={decorating}
            onClick={toggleDecorating}
          />
          <SideButton label="Loja" active={panel === "shop"} onClick={() => toggle("shop")} />
        </>
      )}
      {builderMode && (
        <SideButton
          label={decorating ? "Pronto" : "Construir"}
          title="Só a equipe vê este botão"
          active={decorating}
          onClick={toggleDecorating}
        />
      )}
      <SideButton label="Meu gato" active={panel === "cat"} onClick={() => toggle("cat")} />
      <SideButton
        label="Inventário"
        title="Inventário (I)"
        active={panel === "bag"}
        onClick={() => toggle("bag")}
      />
      {storyPreview && (
        <SideButton label="Missões" active={panel === "quests"} onClick={() => toggle("quests")} />
      )}
      <SideButton
        label={party ? `Grupo ${party.members.length}` : "Grupo"}
        active={panel === "party"}
        onClick={() => toggle("party")}
      />
      <SideButton label="Explorar" active={panel === "explore"} onClick={() => toggle("explore")} />
      <SideButton label="Novidades" active={panel === "news"} onClick={() => toggle("news")} />
    </div>
  );
}
