// The game screen: renders the screen's snapshot around the world's stage and hands the user's input to it.
import { Calendar, Cat, Coins, Gift, Minus, Plus, Volume2, VolumeX } from "lucide-react";
import { useEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { ignoreFailure } from "../../core/failures.ts";
import { emit, listen } from "../../host/event.ts";
import { MobileHeader } from "../../shell/layout/MobileHeader.tsx";
import { platform } from "../../shell/platform/platform.ts";
import { PAGE_EVENTS } from "../../shell/prefs/keys.ts";
import { useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import { useSeason } from "../../shell/styles/seasons.ts";
import { craftRecipes, furnitureCatalog, instrumentSpecs } from "../core/catalogues.ts";
import { EARNED_PER_DAY_MAX, type RoomItem } from "../core/records.ts";
import { gamePlaces, LOBBY_ID, placeFor } from "../core/places.ts";
import { streakDay } from "../core/rules.ts";
import { carriedInstruments } from "../core/story.ts";
import { game, useGame } from "../store/game-store.ts";
import { gameSounds, unlockGameAudio } from "../sounds/game-sounds.ts";
import { BuilderTray, DecorateTray, PieceToolbar } from "./DecorateControls.tsx";
import { GameClock } from "./GameClock.tsx";
import { GameScreen, type Panel } from "./game-screen.ts";
import { LoadingCurtain } from "./LoadingCurtain.tsx";
import { noCabinYet } from "./navigation.ts";
import { Pill } from "./Pill.tsx";
import {
  bottomControl,
  interactionLabel,
  interactionOf,
  pieceStoryAction,
  SPEECH_CUT,
  stageGround,
  stageState,
} from "./screen-rules.ts";
import { SidePanel } from "./SidePanel.tsx";
import { UserPanel } from "../../voice/panel/UserPanel.tsx";
import { LookEditor } from "../editor/LookEditor.tsx";
import { InstrumentPanel } from "../music/InstrumentPanel.tsx";
import { BossBar, LifeBar } from "../fight/FightBars.tsx";
import { BetaWelcome } from "../panels/BetaWelcome.tsx";
import { DailyRewardPanel } from "../panels/DailyRewardPanel.tsx";
import { PartyCard } from "../panels/PartyCard.tsx";
import { PartyPanel } from "../panels/PartyPanel.tsx";
import { QuestCard } from "../panels/QuestCard.tsx";
import { QuestsPanel } from "../panels/QuestsPanel.tsx";
import { StandDialog } from "../panels/StandDialog.tsx";
import { ArenaPanel } from "../panels/ArenaPanel.tsx";
import { explorerPlaces } from "../panels/explore-rules.ts";
import { ExplorePanel } from "../panels/ExplorePanel.tsx";
import { GameNewsPanel } from "../panels/GameNewsPanel.tsx";
import { InventoryPanel } from "../panels/InventoryPanel.tsx";
import { LootPill } from "../panels/LootPill.tsx";
import { PieceCard } from "../panels/PieceCard.tsx";
import { ShopPanel } from "../panels/ShopPanel.tsx";
import { SkillBar } from "../panels/SkillBar.tsx";
import { StationMenu } from "../panels/StationMenu.tsx";
import { rarityNames } from "../core/catalogues.ts";
import { currentStep } from "../core/story.ts";

/** The story switch: the page's address has a `historia` parameter. */
export const storyPreview = (() => {
  try {
    return new URLSearchParams(location.search).has("historia");
  } catch {
    return false;
  }
})();

/** The party widget window is not offered in this build. */
const PARTY_WIDGET_SWITCH = false;

const sidePanelTitles: Partial<Record<Panel, string>> = {
  bag: "Inventário",
  quests: "Missões",
  party: "Grupo",
};

function SideButton({
  label,
  active,
  onClick,
  title,
}: {
  label: string;
  active?: boolean;
  onClick(): void;
  title?: string;
}) {
  return (
    <button
      type="button"
      title={title}
      onClick={onClick}
      className={`m2-press rounded-md px-3 py-1.5 text-left text-xs font-semibold text-white ${active ? "bg-[#2f9e63]" : "bg-[#14101cdd]"}`}
    >
      {label}
    </button>
  );
}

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

export function GameView() {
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

  useEffect(() => {
    screen.start();
    return () => screen.stop();
  }, [screen]);

  useEffect(() => screen.setSession({ ownId, status, festive }), [screen, ownId, status, festive]);

  useEffect(() => {
    if (!stage || !canvas || !overlay) return;
    screen.attach({
      canvas,
      overlay,
      size: () => ({ width: stage.clientWidth, height: stage.clientHeight }),
    });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => screen.resize());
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
  const { view, world, zoom, panel, decorating, entered } = snap;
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
  const hasCabin = !!home && !noCabinYet(home);
  const editable = screen.editable() ?? [];
  const selectedItem =
    selection && "id" in selection ? (editable.find((item) => item.id === selection.id) ?? null) : null;
  const scale = zoom.scale;
  const selectedPiece =
    (panel === "station" || panel === "inspect") && snap.selectedId
      ? (screen.interactive().find((item) => item.id === snap.selectedId) ?? null)
      : null;
  const pieceAt = (piece: RoomItem) => {
    const anchor = world!.anchorOf(piece);
    return { left: anchor.x * scale, top: (anchor.y - anchor.top - 6) * scale };
  };
  const step = home ? currentStep(home.story) : null;
  const actionLabel = storyPreview && selectedPiece ? pieceStoryAction(step, selectedPiece.id, room) : null;
  const pieceAction =
    selectedPiece && actionLabel
      ? {
          label: actionLabel,
          run: () => {
            screen.goAct(selectedPiece.id);
            screen.closePanel();
          },
        }
      : undefined;
  const arena = place?.arena === true;
  const standKeeper = snap.keeper ? (view.items.find((item) => item.id === snap.keeper) ?? null) : null;

  const toggleDecorating = screen.toggleDecorating;
  const hovered = snap.hovered;

  const hint = !decorating && !panel && hovered && world ? hoverHint(hovered) : null;
  function hoverHint(piece: RoomItem) {
    const kind = interactionOf(piece);
    if (kind === "none") return null;
    const label = interactionLabel(kind, {
      lit: !view.litOff.includes(piece.id),
      taken: kind === "sit" && !!world?.seatTakenAt(piece.x, piece.y),
    });
    return { piece, label };
  }

  return (
    // isolate: the stage's layers stay under the narrow navigation that slides over the pane
    <div className="relative isolate flex min-h-0 flex-1 flex-col">
      <MobileHeader title={title} />
      <div
        ref={setStage}
        className="mv-dravon-stage relative min-h-0 flex-1 overflow-hidden"
        style={{ background: stageGround(mine && home ? home.theme : view.theme, festive) }}
        onPointerDown={() => unlockGameAudio()}
        data-testid="game-stage"
      >
        <canvas ref={setCanvas} className="mv-dravon-canvas absolute left-0 top-0" />
        <div ref={setOverlay} className="mv-dravon-overlay" />
        {entered && !snap.curtain.shown && <BetaWelcome userId={ownId} />}
        {world && hint && (
          <OverWorld world={world.world}>
            <div
              className="pointer-events-none absolute flex items-center gap-1 rounded-md bg-[#14101cdd] px-2 py-0.5 text-[11px] font-semibold text-white"
              style={{
                left: world.anchorOf(hint.piece).x * scale,
                top: (world.anchorOf(hint.piece).y - world.anchorOf(hint.piece).top - 16) * scale,
                transform: "translate(-50%, -100%)",
              }}
              data-testid="piece-hint"
            >
              <kbd className="rounded bg-white/20 px-1">E</kbd>
              {hint.label}
            </div>
          </OverWorld>
        )}
        {world && !decorating && (
          <OverWorld world={world.world}>
            {view.items
              .filter((item) => furnitureCatalog[item.kind].npc)
              .map((item) => (
                <div
                  key={item.id}
                  className="mv-dravon-tag is-keeper absolute"
                  style={{
                    left: world.anchorOf(item).x * scale,
                    top: (world.anchorOf(item).y + 3) * scale,
                    transform: "translateX(-50%)",
                  }}
                >
                  {furnitureCatalog[item.kind].name}
                </div>
              ))}
          </OverWorld>
        )}
        {world && selectedPiece && panel === "inspect" && (
          <OverWorld world={world.world}>
            <PieceCard
              kind={selectedPiece.kind}
              {...pieceAt(selectedPiece)}
              action={pieceAction}
              onClose={screen.closePanel}
            />
          </OverWorld>
        )}
        {world && selectedPiece && panel === "station" && (
          <OverWorld world={world.world}>
            <StationMenu
              item={selectedPiece}
              ownerId={room}
              home={home}
              mine={mine}
              {...pieceAt(selectedPiece)}
              onCollected={(result) => {
                world.float(selectedPiece.id, `+${result.coins}`);
                if (result.learned) {
                  const recipe = craftRecipes[result.learned];
                  screen.notify(`Você aprendeu: ${recipe.name} (${rarityNames[recipe.rarity]})!`);
                }
              }}
              onClose={screen.closePanel}
            />
          </OverWorld>
        )}
        {world && decorating && selectedItem && (
          <OverWorld world={world.world}>
            <PieceToolbar
              piece={selectedItem}
              builder={builderMode}
              scale={scale}
              world={world}
              onChange={(items) => void screen.saveItems(items)}
              onDeselect={screen.deselect}
              items={editable}
            />
          </OverWorld>
        )}

        <div
          className="pointer-events-none absolute left-3 top-3 z-10 flex max-w-[60%] flex-col gap-2"
          // the pills wrap short of the boss bar at the top centre
          style={snap.boss ? { maxWidth: "calc(50% - min(180px, 35%) - 20px)" } : undefined}
        >
          <div className="pointer-events-auto flex flex-wrap gap-1.5">
            <div className="max-md:hidden">
              <Pill>
                <Cat size={14} aria-hidden />
                <span>{title}</span>
                {entered && (
                  <span className="opacity-70">
                    {view.headcount <= 1 ? "só você" : `${view.headcount} gatos`}
                  </span>
                )}
              </Pill>
            </div>
            <Pill title="Hora de Brasília — o dia passa por aqui dentro também">
              <GameClock />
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
          {!decorating && (party || (storyPreview && home)) && (
            <div className="pointer-events-auto flex flex-col gap-2 max-md:hidden">
              {party && (
                <PartyCard
                  party={party}
                  selfId={ownId}
                  hereId={room}
                  onGoTo={goTo}
                  onOpen={() => toggle("party")}
                />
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
          )}
          <div className="pointer-events-auto flex w-40 flex-col gap-1">
            {room !== LOBBY_ID && <SideButton label="Praça" onClick={() => goTo(LOBBY_ID)} />}
            {!mine && hasCabin && <SideButton label="Minha cabana" onClick={() => goTo(null)} />}
            {!mine && !hasCabin && home && <SideButton label="Minha cabana" onClick={() => goTo(null)} />}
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
        </div>

        <div className="absolute left-1/2 top-3 z-10 flex w-[320px] -translate-x-1/2 flex-col gap-2">
          {store.invites.map((invite) => (
            <div key={invite.partyId} className="m2-pop m2-solid rounded-lg p-3 text-sm">
              <p>
                <b>{invite.from.name}</b> convidou você pro grupo
                {invite.members > 1 ? ` (${invite.members} gatos)` : ""}.
              </p>
              <div className="mt-2 flex gap-2">
                <button
                  type="button"
                  className="m2-primary m2-press rounded-md px-3 py-1 text-xs"
                  onClick={() => screen.party.answer(invite, true)}
                >
                  Entrar no grupo
                </button>
                <button
                  type="button"
                  className="m2-press rounded-md px-3 py-1 text-xs"
                  onClick={() => screen.party.answer(invite, false)}
                >
                  Agora não
                </button>
              </div>
            </div>
          ))}
          {snap.callCard && snap.callCard.ownerId !== room && (
            <div className="m2-pop m2-solid rounded-lg p-3 text-sm">
              <p>
                <b>{snap.callCard.by}</b> está chamando o grupo pra{" "}
                {placeFor(snap.callCard.ownerId)?.name ??
                  (snap.callCard.ownerId === ownId ? "sua cabana" : `cabana de ${snap.callCard.ownerName}`)}
                .
              </p>
              <div className="mt-2 flex gap-2">
                <button
                  type="button"
                  className="m2-primary m2-press rounded-md px-3 py-1 text-xs"
                  onClick={() => {
                    goTo(snap.callCard!.ownerId);
                    screen.dropCall();
                  }}
                >
                  Ir pra lá
                </button>
                <button
                  type="button"
                  className="m2-press rounded-md px-3 py-1 text-xs"
                  onClick={screen.dropCall}
                >
                  Agora não
                </button>
              </div>
            </div>
          )}
        </div>

        <div className="absolute bottom-3 right-3 z-10 flex items-center gap-1.5">
          {storyPreview &&
            entered &&
            !decorating &&
            home &&
            carriedInstruments(home.story).map((instrument) => (
              <SideButton
                key={instrument}
                label={`Tocar ${instrumentSpecs[instrument].name}`}
                onClick={() => screen.playCarried(instrument)}
              />
            ))}
          <button
            type="button"
            aria-label={snap.muted ? "Ligar o som dos instrumentos" : "Silenciar os instrumentos"}
            title={snap.muted ? "Ligar o som dos instrumentos" : "Silenciar os instrumentos"}
            className="m2-press rounded-md bg-[#14101cdd] p-1.5 text-white"
            onClick={screen.toggleMuted}
          >
            {snap.muted ? <VolumeX size={16} aria-hidden /> : <Volume2 size={16} aria-hidden />}
          </button>
          <button
            type="button"
            aria-label="Afastar"
            title="Afastar"
            disabled={zoom.scale <= zoom.min}
            className="m2-press rounded-md bg-[#14101cdd] p-1.5 text-white disabled:opacity-40"
            onClick={() => world?.zoomBy(-1)}
          >
            <Minus size={16} aria-hidden />
          </button>
          <span
            className="min-w-8 text-center text-xs font-semibold text-white"
            data-testid="zoom"
          >{`${zoom.scale}×`}</span>
          <button
            type="button"
            aria-label="Aproximar"
            title="Aproximar"
            disabled={zoom.scale >= zoom.max}
            className="m2-press rounded-md bg-[#14101cdd] p-1.5 text-white disabled:opacity-40"
            onClick={() => world?.zoomBy(1)}
          >
            <Plus size={16} aria-hidden />
          </button>
        </div>

        <div className="absolute bottom-3 left-3 z-10 w-[272px] max-md:hidden" data-testid="game-bar">
          <UserPanel dock className="mv-game-bar rounded-xl" />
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
        {panel === "shop" && home && (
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
        {bottom === "explore" && (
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
        {bottom === "news" && <GameNewsPanel onClose={screen.closePanel} />}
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
        {snap.boss && <BossBar life={snap.boss.life} max={snap.boss.max} />}
        {bottom === "instrument" && playedInstrument && (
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
          <form
            className="absolute bottom-3 left-1/2 z-10 flex w-[min(420px,60%)] -translate-x-1/2 gap-1.5"
            onSubmit={(event) => {
              event.preventDefault();
              if (screen.say(speech)) setSpeech("");
            }}
          >
            <input
              ref={setSpeechBox}
              aria-label="Falar na cabana"
              maxLength={SPEECH_CUT}
              disabled={!entered}
              value={speech}
              placeholder={!entered ? "Aguarde…" : place ? "Fale aqui…" : "Fale na cabana…"}
              onChange={(event) => setSpeech(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Escape") event.currentTarget.blur();
              }}
              className="min-w-0 flex-1 rounded-md bg-[#14101cdd] px-3 py-1.5 text-sm text-white placeholder:text-white/60"
            />
            <button
              type="submit"
              disabled={!entered || speech.trim() === ""}
              className="m2-primary m2-press rounded-md px-3 py-1.5 text-sm font-semibold disabled:opacity-50"
            >
              Falar
            </button>
          </form>
        )}

        {snap.historyShown && view.chat.length > 0 && (
          <div
            aria-label="Histórico do chat"
            className="absolute bottom-14 left-3 z-20 flex max-h-[50%] w-[360px] flex-col gap-0.5 overflow-y-auto rounded-lg bg-[#14101cee] p-3 text-xs text-white"
          >
            {view.chat.map((line, i) => (
              <div key={i}>
                <b>{line.name}</b>{" "}
                <span className="opacity-60">
                  {new Date(line.time).toLocaleTimeString("pt-BR", { hour: "2-digit", minute: "2-digit" })}
                </span>{" "}
                <span>{line.text}</span>
              </div>
            ))}
          </div>
        )}

        {panel === "stand" && standKeeper && furnitureCatalog[standKeeper.kind].stand && (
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

        {snap.visit === "create-cat" && (
          <div
            role="dialog"
            aria-label="Crie o seu gato"
            className="absolute inset-0 z-30 flex items-center justify-center bg-black/50"
          >
            <div className="m2-pop m2-solid flex max-h-[90%] w-[600px] max-w-[90%] flex-col gap-3 overflow-y-auto rounded-xl p-5">
              <h2 className="text-lg font-semibold">Crie o seu gato</h2>
              <p className="text-sm">
                {`Você entra na praça como ${user.name}, o seu nome na Murvela. Escolha a cara do seu gato: dá pra mudar depois em Meu gato.`}
              </p>
              {home && <LookEditor look={home.look} outfits={home.outfits} onChange={screen.changeLook} />}
              <button
                type="button"
                className="m2-primary m2-press rounded-md px-3 py-2 text-sm font-semibold"
                onClick={screen.createCat}
              >
                Pronto, esse é o meu gato
              </button>
            </div>
          </div>
        )}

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

/** Renders children into the world element, which moves with the camera. */
function OverWorld({ world, children }: { world: HTMLElement; children: ReactNode }) {
  return createPortal(children, world);
}
