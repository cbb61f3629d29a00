// The game screen: renders the screen's snapshot around the world's stage and hands the user's input to it.
import { useEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import { ignoreFailure } from "../../core/failures.ts";
import { emit, listen } from "../../host/event.ts";
import { MobileHeader } from "../../shell/layout/MobileHeader.tsx";
import { platform } from "../../shell/platform/platform.ts";
import { PAGE_EVENTS } from "../../shell/prefs/keys.ts";
import { useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import { useSeason } from "../../shell/styles/seasons.ts";
import { furnitureCatalog } from "../core/catalogues.ts";
import { gamePlaces, LOBBY_ID, placeFor } from "../core/places.ts";
import { LookEditor } from "../editor/LookEditor.tsx";
import { BossBar, LifeBar } from "../fight/FightBars.tsx";
import { InstrumentPanel } from "../music/InstrumentPanel.tsx";
import { ArenaPanel } from "../panels/ArenaPanel.tsx";
import { BetaWelcome } from "../panels/BetaWelcome.tsx";
import { DailyRewardPanel } from "../panels/DailyRewardPanel.tsx";
import { explorerPlaces } from "../panels/explore-rules.ts";
import { ExplorePanel } from "../panels/ExplorePanel.tsx";
import { GameNewsPanel } from "../panels/GameNewsPanel.tsx";
import { InventoryPanel } from "../panels/InventoryPanel.tsx";
import { PartyPanel } from "../panels/PartyPanel.tsx";
import { QuestsPanel } from "../panels/QuestsPanel.tsx";
import { ShopPanel } from "../panels/ShopPanel.tsx";
import { SkillBar } from "../panels/SkillBar.tsx";
import { StandDialog } from "../panels/StandDialog.tsx";
import { gameSounds, unlockGameAudio } from "../sounds/game-sounds.ts";
import { game, useGame } from "../store/game-store.ts";
import { SidePanel } from "../ui/SidePanel.tsx";
import { ChatHistory } from "./ChatHistory.tsx";
import { CreateCatDialog } from "./CreateCatDialog.tsx";
import { BuilderTray, DecorateTray } from "./DecorateControls.tsx";
import { GameScreen, type Panel } from "./game-screen.ts";
import { LoadingCurtain } from "./LoadingCurtain.tsx";
import { PartyInvites } from "./PartyInvites.tsx";
import { PieceOverlays } from "./PieceOverlays.tsx";
import { RoomColumn } from "./RoomColumn.tsx";
import { bottomControl, stageGround } from "./screen-rules.ts";
import { SpeechBox } from "./SpeechBox.tsx";
import { StageControls } from "./StageControls.tsx";
import { gameBarRoom } from "./stage-layout.ts";
import { storyPreview } from "./story-switch.ts";

/** The party widget window is not offered in this build. */
const PARTY_WIDGET_SWITCH = false;

const sidePanelTitles: Partial<Record<Panel, string>> = {
  bag: "Inventário",
  quests: "Missões",
  party: "Grupo",
};

function makeScreen(actions: ReturnType<typeof useSessionActions>): GameScreen {
  return new GameScreen({
    send: (frame) => actions.dravonSend(frame),
    subscribeRoom: (listener) => actions.dravonSubscribe(listener),
    subscribeParty: (listener) => actions.partySubscribe(listener),
    store: game,
    sounds: gameSounds,
    story: storyPreview,
    partyWidget: {
      enabled: PARTY_WIDGET_SWITCH,
      emit: (visible) => {
        if (platform.isDesktop)
          void emit("party-widget:visibility", { visible }).catch(
            ignoreFailure("the widget keeps its state"),
          );
      },
    },
    now: () => Date.now(),
    setTimeout: (callback, ms) => setTimeout(callback, ms),
    clearTimeout: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
    setInterval: (callback, ms) => setInterval(callback, ms),
    clearInterval: (timer) => clearInterval(timer as ReturnType<typeof setInterval>),
  });
}

/**
 * `userPanel` is the user panel docked at the bottom-left of the screen, given by the app. While not `shown` (another
 * view of the program is in front) the room goes on unseen and only the party's invitations show, over that view.
 */
export function GameView({ userPanel, shown = true }: { userPanel: ReactNode; shown?: boolean }) {
  const user = useSessionSlice("account", (s) => s.user);
  const status = useSessionSlice("account", (s) => s.gatewayStatus);
  const actions = useSessionActions();
  const store = useGame();
  const { home, party } = store;
  const festive = useSeason().active === "xmas";
  const ownId = user?.id ?? "";
  const [screen] = useState(() => makeScreen(actions));
  const snap = useSyncExternalStore(screen.subscribe, screen.get);
  const [stage, setStage] = useState<HTMLDivElement | null>(null);
  const [canvas, setCanvas] = useState<HTMLCanvasElement | null>(null);
  const [overlay, setOverlay] = useState<HTMLDivElement | null>(null);
  const [speechBox, setSpeechBox] = useState<HTMLInputElement | null>(null);
  const [speech, setSpeech] = useState("");
  const [gameBar, setGameBar] = useState<HTMLDivElement | null>(null);

  // the controls around the user panel keep clear of it, whatever its size
  useEffect(() => {
    if (!stage || !gameBar || typeof ResizeObserver === "undefined") return;
    const measure = () => {
      for (const [name, value] of Object.entries(gameBarRoom(gameBar.offsetWidth, gameBar.offsetHeight)))
        stage.style.setProperty(name, value);
    };
    const observer = new ResizeObserver(measure);
    observer.observe(gameBar);
    measure();
    return () => observer.disconnect();
  }, [stage, gameBar]);

  useEffect(() => {
    screen.start();
    return () => screen.stop();
  }, [screen]);

  useEffect(() => screen.setSession({ ownId, status, festive }), [screen, ownId, status, festive]);

  useEffect(() => screen.setShown(shown), [screen, shown]);

  useEffect(() => {
    if (!stage || !canvas || !overlay) return;
    screen.attach({
      canvas,
      overlay,
      size: () => ({ width: stage.clientWidth, height: stage.clientHeight }),
    });
    // a stage out of sight measures 0: the world keeps its size until it shows again
    const resize = () => void (stage.clientWidth > 0 && screen.resize());
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(resize);
    observer?.observe(stage);
    return () => {
      observer?.disconnect();
      screen.attach(null);
    };
  }, [screen, stage, canvas, overlay]);

  useEffect(() => {
    if (store.error) screen.errorShown();
  }, [screen, store.error]);

  // The frame that first shows the curtain over a room starts its minimum time.
  const curtainUp = snap.curtain.shown;
  useEffect(() => {
    if (!curtainUp) return;
    const frame = requestAnimationFrame(() => screen.curtainDrawn());
    return () => cancelAnimationFrame(frame);
  }, [screen, curtainUp, snap.room]);

  useEffect(() => {
    const onBubble = (event: Event) => {
      const detail = (event as CustomEvent<{ userId: string; text: string } | undefined>).detail;
      if (detail) screen.chatBubble(detail.userId, detail.text);
    };
    window.addEventListener(PAGE_EVENTS.chatBubble, onBubble);
    return () => window.removeEventListener(PAGE_EVENTS.chatBubble, onBubble);
  }, [screen]);

  useEffect(() => {
    if (!platform.isDesktop) return;
    let stop: (() => void) | null = null;
    let gone = false;
    void listen("party-widget:closed", () => screen.party.widgetClosed())
      .then((unlisten) => (gone ? unlisten() : (stop = unlisten)))
      .catch(ignoreFailure("the widget stays as it is"));
    return () => {
      gone = true;
      stop?.();
    };
  }, [screen]);

  useEffect(() => {
    const down = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.repeat) screen.escape();
      if (!screen.keyDown(event)) return;
      if (event.key === "Enter") {
        event.preventDefault();
        speechBox?.focus();
      } else if (event.key === " ") {
        event.preventDefault();
        (document.activeElement as HTMLElement | null)?.blur?.();
      }
    };
    const up = (event: KeyboardEvent) => screen.keyUp(event);
    const blur = () => screen.blur();
    document.addEventListener("keydown", down);
    document.addEventListener("keyup", up);
    window.addEventListener("blur", blur);
    return () => {
      document.removeEventListener("keydown", down);
      document.removeEventListener("keyup", up);
      window.removeEventListener("blur", blur);
    };
  }, [screen, speechBox]);

  const room = snap.room;
  const place = placeFor(room);
  const mine = room === ownId;
  const builderMode = !!place && home?.builder === true;
  const { view, panel, decorating, entered } = snap;
  const playedInstrument = screen.playedInstrument();
  const bottom = bottomControl({ panel, playing: !!playedInstrument, decorating, builderMode, mine });
  const goTo = screen.goTo;
  const toggle = screen.togglePanel;

  if (!user) return null;
  const selection = snap.selection;
  const selectedKind = selection && "kind" in selection ? selection.kind : null;

  const title = mine
    ? "Minha cabana"
    : (place?.name ?? (view.ownerName ? `Cabana de ${view.ownerName}` : "Cabana"));
  const navTarget = snap.navTarget;
  const navTitle = navTarget
    ? navTarget === ownId
      ? "Minha cabana"
      : (placeFor(navTarget)?.name ?? store.rooms.find((r) => r.userId === navTarget)?.name ?? title)
    : title;
  const navBlurb = placeFor(navTarget ?? room)?.blurb;
  const statusLine = snap.status;
  const arena = place?.arena === true;
  const standKeeper = snap.keeper ? (view.items.find((item) => item.id === snap.keeper) ?? null) : null;

  const invites = <PartyInvites screen={screen} snap={snap} invites={store.invites} ownId={ownId} />;
  return (
    // isolate: the stage's layers stay under the narrow navigation that slides over the pane; out of sight only the
    // invitations show, over the view in front
    <div className={shown ? "relative isolate flex min-h-0 flex-1 flex-col" : "contents"}>
      {shown && <MobileHeader title={title} />}
      {!shown && <div className="fixed inset-x-0 top-10 z-50">{invites}</div>}
      <div
        ref={setStage}
        className={`mv-dravon-stage relative min-h-0 flex-1 overflow-clip ${shown ? "" : "hidden"}`}
        style={{ background: stageGround(mine && home ? home.theme : view.theme, festive) }}
        onPointerDown={() => unlockGameAudio()}
        data-testid="game-stage"
      >
        <canvas ref={setCanvas} className="mv-dravon-canvas absolute left-0 top-0" />
        <div ref={setOverlay} className="mv-dravon-overlay" />
        {/* what listens to the keys is there only while the game shows */}
        {shown && entered && !snap.curtain.shown && (
          <BetaWelcome userId={ownId} onClose={screen.welcomeClosed} />
        )}
        <PieceOverlays screen={screen} snap={snap} home={home} mine={mine} builderMode={builderMode} />
        <RoomColumn
          screen={screen}
          snap={snap}
          home={home}
          party={party}
          ownId={ownId}
          title={title}
          builderMode={builderMode}
        />
        {shown && invites}
        <StageControls screen={screen} snap={snap} home={home} />
        <div
          ref={setGameBar}
          className="absolute bottom-3 left-3 z-10 w-[272px] max-md:hidden"
          data-testid="game-bar"
        >
          {shown && userPanel}
        </div>

        {statusLine && (
          <div
            role="status"
            className="absolute bottom-[100px] left-1/2 z-[25] -translate-x-1/2 rounded-full bg-[#14101cdd] px-3 py-1 text-xs font-semibold text-white"
          >
            {statusLine}
          </div>
        )}

        {panel && sidePanelTitles[panel] && (
          <SidePanel title={sidePanelTitles[panel]!} onClose={screen.closePanel}>
            {panel === "party" && (
              <PartyPanel
                party={party}
                selfId={ownId}
                hereId={room}
                cats={view.roster}
                onInvite={screen.party.invite}
                onGoTo={goTo}
                onKick={screen.party.kick}
                onLead={screen.party.lead}
                onCall={screen.party.call}
                onLeave={screen.party.leave}
              />
            )}
            {panel === "quests" && home && (
              <QuestsPanel story={home.story} hereId={room} letters={snap.letters} onGoTo={goTo} />
            )}
            {panel === "bag" && home && <InventoryPanel home={home} onChange={screen.changeLook} />}
          </SidePanel>
        )}
        {shown && panel === "shop" && home && (
          <ShopPanel
            home={home}
            festive={festive}
            onUseLayout={(layout) => {
              screen.deselect();
              void game.useLayout(layout);
            }}
            onClose={screen.closePanel}
          />
        )}
        {shown && bottom === "explore" && (
          <ExplorePanel
            rooms={store.rooms}
            places={explorerPlaces(store.places, storyPreview)}
            festive={festive}
            visiting={room}
            visitsOpen={home?.visitsOpen ?? false}
            atHome={mine}
            onToggleVisits={() => void game.setVisits(!(home?.visitsOpen ?? false))}
            onVisit={(target) => {
              screen.closePanel();
              goTo(target);
            }}
            onClose={screen.closePanel}
          />
        )}
        {shown && bottom === "news" && <GameNewsPanel onClose={screen.closePanel} />}
        {entered && !decorating && panel !== "music" && panel !== "stand" && (
          <SkillBar
            powers={screen.powers()}
            castAt={snap.castAt}
            onCast={(power) => screen.castPower(power)}
          />
        )}
        {arena && !place?.dungeon && entered && !decorating && !panel && (
          <ArenaPanel
            count={snap.arena.count}
            armed={screen.powers().length > 0}
            bossUp={snap.arena.bossUp}
            onSpawn={(kind) => actions.dravonSend({ t: "arena:spawn", d: { kind } })}
            onClear={() => actions.dravonSend({ t: "arena:clear", d: {} })}
          />
        )}
        {snap.daily && home && (
          <DailyRewardPanel home={home} onCollect={game.collectDaily} onClose={screen.closeDaily} />
        )}

        {panel === "cat" && home && (
          <SidePanel title="Meu gato" onClose={screen.closePanel}>
            <LookEditor look={home.look} outfits={home.outfits} onChange={screen.changeLook} />
          </SidePanel>
        )}
        {place?.arena && entered && !decorating && <LifeBar life={snap.life} />}
        {snap.boss && (
          <BossBar life={snap.boss.life} max={snap.boss.max} besidePanel={arena && !place?.dungeon} />
        )}
        {shown && bottom === "instrument" && playedInstrument && (
          <InstrumentPanel
            instrument={playedInstrument}
            season={home?.season ?? null}
            letters={snap.letters}
            onLetters={screen.setLetters}
            onPlay={(note) => void screen.sendNote(note)}
            onClose={screen.closePanel}
          />
        )}

        {bottom === "builder" && (
          <BuilderTray
            items={view.items}
            placing={selectedKind}
            onPick={screen.pick}
            notify={(text) => screen.notify(text)}
            onReset={screen.resetPlace}
          />
        )}
        {bottom === "decorate" && home && (
          <DecorateTray home={home} placing={selectedKind} onPick={screen.pick} />
        )}
        {bottom === "speech" && (
          <SpeechBox
            screen={screen}
            entered={entered}
            inPlace={!!place}
            boxRef={setSpeechBox}
            speech={speech}
            setSpeech={setSpeech}
          />
        )}
        {snap.historyShown && view.chat.length > 0 && <ChatHistory chat={view.chat} />}
        {shown && panel === "stand" && standKeeper && furnitureCatalog[standKeeper.kind].stand && (
          <StandDialog
            key={standKeeper.id}
            stand={furnitureCatalog[standKeeper.kind].stand!}
            home={home}
            festive={festive}
            places={gamePlaces.filter((p) => p.ownerId !== LOBBY_ID && (storyPreview || !p.world))}
            onShop={() => toggle("shop")}
            onExplore={() => toggle("explore")}
            onGoTo={goTo}
            onClose={screen.closePanel}
          />
        )}

        {snap.visit === "create-cat" && <CreateCatDialog screen={screen} userName={user.name} home={home} />}
        <LoadingCurtain
          shown={snap.curtain.shown}
          name={navTitle}
          blurb={navBlurb}
          look={home?.look ?? null}
          failed={snap.failed}
          onRetry={screen.retry}
          onBack={() => (room === LOBBY_ID ? goTo(null) : goTo(LOBBY_ID))}
          backLabel={room === LOBBY_ID ? "Ir pra minha cabana" : "Voltar pra praça"}
        />
        <span hidden data-testid="game-keeper">
          {snap.keeper ?? ""}
        </span>
      </div>
    </div>
  );
}
