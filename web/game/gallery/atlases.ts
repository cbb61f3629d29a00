// The gallery's atlases: every drawing of the game's renderers laid out on one canvas per subject, drawn through
// the sprites' own canvases as the world draws them.
import { keeperLooks } from "../core/catalogues.ts";
import {
  Collar,
  Ears,
  EyeColour,
  EyeShape,
  Fur,
  FurnitureKind,
  FurPattern,
  Hat,
  LayoutId,
  OutfitId,
  Tail,
  type ThemeId,
} from "../core/enums.ts";
import { gamePlaces } from "../core/places.ts";
import type { CatLook, RoomItem } from "../core/records.ts";
import { catPortrait, catSprite } from "../look/cat-cache.ts";
import { ANIMATED_OUTFITS, type CatPose } from "../look/cat-sprite.ts";
import { PixelCanvas } from "../look/pixel-canvas.ts";
import { backdropLayer, buildBackdrop, planBackdrop } from "../render/backdrop.ts";
import { roomFloor } from "../render/floors.ts";
import { connects, furnitureSprite, SPRITE_WIDTH } from "../render/furniture-sprite.ts";
import { houseExterior } from "../render/house.ts";
import { roomGeometry } from "../render/iso.ts";
import { scenerySprite, type SceneryKind } from "../render/scenery.ts";
import { roomThumbnail } from "../render/thumbnail.ts";
import { spriteFrames } from "./scenes.ts";
import { foeSprite, unitSprite, type FoeKind } from "../fight/foe-sprites.ts";

export interface Atlas {
  name: string;
  title: string;
  /** What the rows and columns hold. */
  caption: string;
  canvas: HTMLCanvasElement;
}

interface Cell {
  image: PixelCanvas;
  x: number;
  y: number;
}

const GAP = 2;

function atlas(name: string, title: string, caption: string, cells: Cell[]): Atlas {
  const width = Math.max(1, ...cells.map((cell) => cell.x + cell.image.width));
  const height = Math.max(1, ...cells.map((cell) => cell.y + cell.image.height));
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d")!;
  for (const cell of cells) ctx.drawImage(cell.image.canvas, cell.x, cell.y);
  canvas.dataset.atlas = name;
  return { name, title, caption, canvas };
}

/** Lays out rows of images left to right, each row as high as its tallest image, bottoms aligned. */
function rows(list: readonly (readonly PixelCanvas[])[], gap = GAP): Cell[] {
  const cells: Cell[] = [];
  let y = 0;
  for (const row of list) {
    const height = Math.max(0, ...row.map((image) => image.height));
    let x = 0;
    for (const image of row) {
      cells.push({ image, x, y: y + height - image.height });
      x += image.width + gap;
    }
    y += height + gap;
  }
  return cells;
}

const base: CatLook = {
  fur: "orange",
  pattern: "solid",
  eyes: "green",
  hat: "none",
  outfit: "none",
  eyeShape: "round",
  ears: "pointy",
  tail: "plain",
  collar: "none",
};

const stand = (look: Partial<CatLook>, back = false) => catSprite({ ...base, ...look }, "stand", back);

function catAtlases(): Atlas[] {
  const furs = rows(
    FurPattern.options.flatMap((pattern) => [
      Fur.options.map((fur) => stand({ fur, pattern })),
      Fur.options.map((fur) => stand({ fur, pattern }, true)),
    ]),
  );
  const eyes = rows(
    EyeShape.options.map((eyeShape) => [
      ...EyeColour.options.map((eyes) => stand({ eyes, eyeShape })),
      catSprite({ ...base, eyeShape }, "stand", false, false, true),
    ]),
  );
  const parts = rows([
    Ears.options.flatMap((ears) => [stand({ ears }), stand({ ears }, true)]),
    Tail.options.flatMap((tail) => [stand({ tail }), stand({ tail }, true)]),
    Hat.options.map((hat) => stand({ hat })),
    Collar.options.flatMap((collar) => [stand({ collar }), stand({ collar }, true)]),
  ]);
  const poses: CatPose[] = ["stand", "sit", "walk-a", "walk-b"];
  const views: [boolean, boolean][] = [
    [false, false],
    [true, false],
    [false, true],
    [true, true],
  ];
  const outfitRows: PixelCanvas[][] = [];
  for (const outfit of OutfitId.options) {
    const frames = ANIMATED_OUTFITS.has(outfit) ? 4 : 1;
    const look = {
      ...base,
      outfit,
      pattern: "tabby" as const,
      collar: "red" as const,
      hat: "crown" as const,
    };
    for (let frame = 0; frame < frames; frame++) {
      outfitRows.push(
        views.flatMap(([back, flip]) => poses.map((pose) => catSprite(look, pose, back, flip, false, frame))),
      );
    }
  }
  outfitRows.push(
    (["shadow", "gerald"] as const).flatMap((outfit) =>
      views.map(([back, flip]) => catSprite({ ...base, outfit }, "stand", back, flip, false, 0, true)),
    ),
  );
  const portraitLooks: CatLook[] = [
    ...OutfitId.options.map((outfit) => ({ ...base, outfit })),
    ...Object.values(keeperLooks),
    ...FurPattern.options.map((pattern) => ({
      ...base,
      fur: "gray" as const,
      pattern,
      hat: "santa" as const,
    })),
    { ...base, furColor: "#5b8fd6", eyeColor: "#ff5a5a" },
  ];
  return [
    atlas("cats-fur", "Gatos: pelo × padrão", "colunas: pelos; linhas: padrões (frente, costas)", furs),
    atlas("cats-eyes", "Gatos: olhos", "linhas: formatos; colunas: cores e piscando", eyes),
    atlas("cats-parts", "Gatos: orelhas, caudas, chapéus, coleiras", "frente e costas", parts),
    atlas(
      "cats-outfits",
      "Gatos: trajes",
      "linhas: trajes × quadros; colunas: frente, costas, espelhados × quatro poses; por último a arma em punho",
      rows(outfitRows),
    ),
    atlas(
      "cats-portraits",
      "Retratos",
      "trajes, guardiões, padrões e cores livres",
      rows([portraitLooks.map(catPortrait)], 4),
    ),
  ];
}

/** A piece with its front layer over it, as a cat-less room shows it. */
function composite(kind: FurnitureKind, rot: number, frame: number, joins = 0): PixelCanvas {
  const sprite = furnitureSprite(kind, rot, frame, joins);
  if (!sprite.front) return sprite.image;
  return sprite.image.copy().stamp(sprite.front, 0, 0);
}

function furnitureAtlases(): Atlas[] {
  const kinds = FurnitureKind.options;
  const parts = [kinds.slice(0, 20), kinds.slice(20, 40), kinds.slice(40)];
  const out = parts.map((list, i) =>
    atlas(
      `furniture-${i + 1}`,
      `Móveis ${i * 20 + 1}–${i * 20 + list.length}`,
      `linhas: ${list.join(", ")}; colunas: quadro × rotação 0–3`,
      rows(
        list.map((kind) =>
          [...Array(spriteFrames(kind)).keys()].flatMap((frame) =>
            [0, 1, 2, 3].map((rot) => composite(kind, rot, frame)),
          ),
        ),
      ),
    ),
  );
  const seats = kinds.filter((kind) => [0, 1, 2, 3].some((rot) => furnitureSprite(kind, rot).front));
  out.push(
    atlas(
      "furniture-fronts",
      "Móveis: camada da frente",
      `linhas: ${seats.join(", ")}; colunas: rotação 0–3 (vazia quando não há)`,
      rows(
        seats.map((kind) =>
          [0, 1, 2, 3].map((rot) => {
            const sprite = furnitureSprite(kind, rot);
            return sprite.front ?? new PixelCanvas(SPRITE_WIDTH, sprite.image.height);
          }),
        ),
      ),
    ),
  );
  const joined = kinds.filter(connects);
  out.push(
    atlas(
      "furniture-joins",
      "Móveis que se emendam",
      `linhas: ${joined.join(", ")}; colunas: vizinhos 0–15 (1 esquerda, 2 direita, 4 acima, 8 abaixo)`,
      rows(joined.map((kind) => [...Array(16).keys()].map((joins) => composite(kind, 0, 0, joins)))),
    ),
  );
  return out;
}

function floorAtlases(): Atlas[] {
  const themes: ThemeId[] = ["cabin", "beach", "night", "cave", "forest", "plaza"];
  const out = themes.map((theme) => {
    const snowy = theme === "cabin" || theme === "plaza";
    const variants: [boolean, boolean][] = [
      [false, false],
      [false, true],
      ...(snowy
        ? ([
            [true, false],
            [true, true],
          ] as [boolean, boolean][])
        : []),
    ];
    return atlas(
      `floors-${theme}`,
      `Pisos: ${theme}`,
      `linhas: ${LayoutId.options.join(", ")}; colunas: normal, sem porta${snowy ? ", com neve, neve sem porta" : ""}`,
      rows(
        LayoutId.options.map((layout) =>
          variants.map(([snow, doorless]) => roomFloor(roomGeometry(layout), snow, theme, doorless)),
        ),
        4,
      ),
    );
  });
  const houses: [ThemeId, boolean][] = [
    ["cabin", false],
    ["beach", false],
    ["night", false],
    ["cave", false],
    ["cabin", true],
  ];
  out.push(
    atlas(
      "houses",
      "Cabanas por fora",
      `linhas: ${LayoutId.options.join(", ")}; colunas: cabana (mata e praça iguais), praia, noturna, caverna, com neve`,
      rows(
        LayoutId.options.map((layout) =>
          houses.map(([theme, festive]) => houseExterior(roomGeometry(layout), festive, theme)),
        ),
        4,
      ),
    ),
  );
  return out;
}

function sceneryAtlas(): Atlas {
  const kinds: SceneryKind[] = ["pine", "bush", "palm", "rock", "spike", "shroom"];
  const looks: [boolean, boolean][] = [
    [false, false],
    [true, false],
    [false, true],
    [true, true],
  ];
  const list = kinds.flatMap((kind) =>
    [0, 1].map((variant) =>
      looks.flatMap(([snow, cave]) =>
        [0, 1, 2, 3].map((frame) => scenerySprite(kind, variant, snow, cave, frame)),
      ),
    ),
  );
  return atlas(
    "scenery",
    "Cenário",
    `linhas: ${kinds.join(", ")} × variante 0, 1; colunas: (neve, caverna) não/não, sim/não, não/sim, sim/sim × quadros 0–3`,
    rows(list),
  );
}

/** A backdrop with its swaying scenery at frame 0 and, on land, the house: as the first frame shows it. */
function backdropAtlas(
  name: string,
  title: string,
  theme: ThemeId,
  land: number,
  festive: boolean,
  seed: string,
): Atlas {
  const room = roomGeometry("cozy");
  const plan = planBackdrop(480, 320, room, land, seed, festive, theme);
  const backdrop = buildBackdrop({
    width: plan.width,
    height: plan.height,
    room,
    at: plan.at,
    seed,
    festive,
    theme,
    land,
  });
  const layer = backdropLayer(backdrop, plan.at, festive, theme);
  const cells: Cell[] = [{ image: backdrop.image, x: 0, y: 0 }];
  if (land) cells.push({ image: houseExterior(room, festive, theme), x: plan.at.x, y: plan.at.y });
  for (const item of backdrop.items) {
    const sprite = layer.sprite(item, 0);
    cells.push({ image: sprite.image, x: item.x - sprite.footX, y: item.y - sprite.footY });
  }
  return atlas(name, title, `semente "${seed}", ${plan.width} × ${plan.height}`, cells);
}

/** The fight's sprites: each monster's four frames plain, mirrored and flashing white; the boss; the minions. */
function fightAtlases(): Atlas[] {
  const frames = [0, 1, 2, 3];
  const monsters: FoeKind[] = ["zombie", "skeleton", "slime"];
  return [
    atlas(
      "fight-monsters",
      "Monstros",
      "Zumbi, esqueleto e slime: quatro quadros, espelhados, e o clarão branco do golpe",
      rows(
        monsters.flatMap((kind) => [
          frames.map((f) => foeSprite(kind, f)),
          frames.map((f) => foeSprite(kind, f, true)),
          frames.map((f) => foeSprite(kind, f, false, true)),
        ]),
      ),
    ),
    atlas(
      "fight-boss",
      "O Rei dos Ossos",
      "Quatro quadros e o clarão branco",
      rows([frames.map((f) => foeSprite("boss", f)), [foeSprite("boss", 0, false, true)]]),
    ),
    atlas(
      "fight-minions",
      "Invocados",
      "Mago, espadachim, gigante e soldado das sombras: dois quadros, e espelhados",
      rows(
        (["mage", "blade", "giant", "soldier"] as const).map((unit) => [
          unitSprite(unit, 0),
          unitSprite(unit, 1),
          unitSprite(unit, 0, true),
          unitSprite(unit, 1, true),
        ]),
      ),
    ),
  ];
}

function thumbnailAtlas(now: number): Atlas {
  const cabin: RoomItem[] = [
    { id: "a", kind: "rug", x: 3, y: 3, rot: 0 },
    { id: "b", kind: "rug", x: 4, y: 3, rot: 0 },
    { id: "c", kind: "sofa", x: 3, y: 2, rot: 0 },
    { id: "d", kind: "lamp", x: 1, y: 1, rot: 0 },
    { id: "e", kind: "palm", x: 8, y: 8, rot: 0 },
    { id: "f", kind: "pot", x: 6, y: 2, rot: 0, job: { craft: "daisy", start: now - 3_600_000, boost: 0 } },
  ];
  const list = [
    ...gamePlaces.map((place) => roomThumbnail(place.layout, place.items, true, place.theme ?? "cabin", now)),
    roomThumbnail("cozy", cabin, false, "beach", now),
  ];
  return atlas(
    "thumbnails",
    "Miniaturas de salas",
    "praça, mata, resort, arena, masmorra; uma cabana de praia",
    rows([list], 6),
  );
}

export const backdropAtlases = (): Atlas[] => [
  backdropAtlas("backdrop-land", "Fundo com terreno", "cabin", 14, true, "gato-de-teste"),
  backdropAtlas("backdrop-cave", "Fundo da caverna", "cave", 0, false, "caverna-de-teste"),
];

export function buildAtlases(now: number): Atlas[] {
  return [
    ...catAtlases(),
    ...furnitureAtlases(),
    ...floorAtlases(),
    sceneryAtlas(),
    ...backdropAtlases(),
    thumbnailAtlas(now),
    ...fightAtlases(),
  ];
}
