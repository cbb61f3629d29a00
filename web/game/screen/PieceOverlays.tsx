// Over the world: the hovered piece's hint, the keepers' name tags, a piece's card or station menu, and the toolbar
// of the piece being decorated.
import type { GameHome, RoomItem } from "../core/records.ts";
import { craftRecipes, furnitureCatalog, rarityNames } from "../core/catalogues.ts";
import { currentStep } from "../core/story.ts";
import { PieceCard } from "../panels/PieceCard.tsx";
import { StationMenu } from "../panels/StationMenu.tsx";
import { PieceToolbar } from "./DecorateControls.tsx";
import type { GameScreen, ScreenSnapshot } from "./game-screen.ts";
import { OverWorld } from "./OverWorld.tsx";
import { interactionLabel, interactionOf, pieceStoryAction } from "./screen-rules.ts";
import { storyPreview } from "./story-switch.ts";

export function PieceOverlays({
  screen,
  snap,
  home,
  mine,
  builderMode,
}: {
  screen: GameScreen;
  snap: ScreenSnapshot;
  home: GameHome | null;
  mine: boolean;
  builderMode: boolean;
}) {
  const { view, world, zoom, panel, decorating, room, selection, hovered } = snap;
  if (!world) return null;
  const scale = zoom.scale;
  const editable = screen.editable() ?? [];
  const selectedItem =
    selection && "id" in selection ? (editable.find((item) => item.id === selection.id) ?? null) : null;
  const selectedPiece =
    (panel === "station" || panel === "inspect") && snap.selectedId
      ? (screen.interactive().find((item) => item.id === snap.selectedId) ?? null)
      : null;
  const pieceAt = (piece: RoomItem) => {
    const anchor = world.anchorOf(piece);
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
  const hint = !decorating && !panel && hovered ? hoverHint(hovered) : null;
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
    <>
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
    </>
  );
}
