// The look editor: fur, face, body, hat and outfit of the user's cat, with swatches, a free colour picker and a
// turning preview. Every commit hands the whole new look to `onChange`.
import { useEffect, useMemo, useRef, useState } from "react";
import { lookNames } from "../core/catalogues.ts";
import { Collar, Ears, EyeShape, FurPattern, Hat, OutfitId, Tail } from "../core/enums.ts";
import type { CatLook } from "../core/records.ts";
import { catFrame, catSprite } from "../look/cat-cache.ts";
import { CAT_HEIGHT, CAT_WIDTH } from "../look/cat-sprite.ts";
import { eyeColors, furColors } from "../look/palette.ts";
import type { PixelCanvas } from "../look/pixel-canvas.ts";
import { ImageCanvas } from "../ui/PixelArt.tsx";
import {
  ColourCommit,
  editedLook,
  outfitCards,
  outfitClick,
  type CommitTimers,
  type FreeColour,
  type Pending,
} from "./look-edit.ts";

const PREVIEW_MS = 130;
const RAINBOW = "conic-gradient(#e5484d, #f2cf4a, #5fd08a, #6cc3f5, #b48cff, #e5484d)";
/** front, front mirrored, back mirrored, back */
const VIEWS: readonly { back: boolean; flip: boolean }[] = [
  { back: false, flip: false },
  { back: false, flip: true },
  { back: true, flip: true },
  { back: true, flip: false },
];
const TABS = [
  { id: "fur", label: "Pelo" },
  { id: "face", label: "Rosto" },
  { id: "body", label: "Corpo" },
  { id: "hat", label: "Chapéu" },
  { id: "outfit", label: "Trajes" },
] as const;
type TabId = (typeof TABS)[number]["id"];

const windowTimers: CommitTimers = {
  setTimeout: (callback, ms) => window.setTimeout(callback, ms),
  clearTimeout: (timer) => window.clearTimeout(timer as number),
};

/** The standing cat at a view, redrawn every 130 ms so animated outfits move. */
export function CatTurnPreview({
  look,
  zoom = 5,
  view = 0,
}: {
  look: CatLook;
  zoom?: number;
  view?: number;
}) {
  const ref = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = ref.current;
    const ctx = canvas?.getContext("2d");
    if (!canvas || !ctx) return;
    const { back, flip } = VIEWS[((view % 4) + 4) % 4]!;
    const draw = () => {
      const image = catSprite(look, "stand", back, flip, false, catFrame(performance.now(), false));
      ctx.clearRect(0, 0, CAT_WIDTH, CAT_HEIGHT);
      ctx.drawImage(image.canvas, 0, 0);
    };
    draw();
    const timer = window.setInterval(draw, PREVIEW_MS);
    return () => window.clearInterval(timer);
  }, [look, view]);
  return (
    <canvas
      ref={ref}
      width={CAT_WIDTH}
      height={CAT_HEIGHT}
      data-testid="cat-turn-preview"
      aria-hidden
      style={{ width: CAT_WIDTH * zoom, height: CAT_HEIGHT * zoom, imageRendering: "pixelated" }}
    />
  );
}

type Crop = "face" | "body";

function cropOf(look: CatLook, crop: Crop): PixelCanvas {
  const sprite = catSprite(look, "stand");
  return crop === "face" ? sprite.crop(2, 0, 20, 21) : sprite;
}

function OptionCard({
  look,
  crop,
  name,
  current,
  locked,
  onClick,
}: {
  look: CatLook;
  crop: Crop;
  name: string;
  current: boolean;
  locked?: boolean;
  onClick(): void;
}) {
  const image = useMemo(() => cropOf(look, crop), [look, crop]);
  return (
    <button
      type="button"
      aria-pressed={current}
      aria-label={locked ? `${name} (exclusivo)` : name}
      onClick={onClick}
      className={`m2-press relative flex flex-col items-center overflow-hidden rounded-md ${
        current ? "ring-2 ring-[var(--m2-accent,#b48cff)]" : ""
      }`}
      style={{ background: "#6b6485" }}
    >
      <ImageCanvas
        image={image}
        width={image.width * (crop === "face" ? 3 : 2)}
        height={image.height * (crop === "face" ? 3 : 2)}
      />
      <span
        className="w-full px-1 py-0.5 text-center text-[10px] text-white"
        style={{ background: "#1c1622" }}
      >
        {name}
      </span>
      {locked && (
        <span aria-hidden className="absolute right-1 top-1 text-xs">
          🔒
        </span>
      )}
    </button>
  );
}

type CardProps = Omit<Parameters<typeof OptionCard>[0], "crop">;

/** Four cards a row, one per value. */
function OptionGrid<T extends string>({
  values,
  crop,
  card,
}: {
  values: readonly T[];
  crop: Crop;
  card(value: T): CardProps;
}) {
  return (
    <div className="grid grid-cols-4 gap-1.5">
      {values.map((value) => (
        <OptionCard key={value} crop={crop} {...card(value)} />
      ))}
    </div>
  );
}

function ColourRow<K extends string>({
  title,
  palette,
  names,
  value,
  free,
  shownFree,
  pickerLabel,
  onPick,
  onFree,
}: {
  title: string;
  palette: Record<K, string>;
  names: Record<K, string>;
  value: K;
  free: string | undefined;
  shownFree: string | undefined;
  pickerLabel: string;
  onPick(value: K): void;
  onFree(colour: string): void;
}) {
  return (
    <div className="flex flex-col gap-1.5">
      <h3 className="text-xs font-semibold">{title}</h3>
      <div className="flex flex-wrap items-center gap-1.5">
        {(Object.keys(palette) as K[]).map((key) => (
          <button
            key={key}
            type="button"
            aria-label={names[key]}
            title={names[key]}
            aria-pressed={free === undefined && value === key}
            onClick={() => onPick(key)}
            className={`m2-press h-6 w-6 rounded-full border border-black/40 ${
              free === undefined && value === key ? "ring-2 ring-white" : ""
            }`}
            style={{ background: palette[key] }}
          />
        ))}
        <label className="m2-press flex cursor-pointer items-center gap-1 rounded-md px-1.5 py-0.5 text-xs">
          <span
            aria-hidden
            className="h-5 w-5 rounded-full border border-black/40"
            style={{ background: shownFree ?? RAINBOW }}
          />
          Outra cor
          <input
            type="color"
            aria-label={pickerLabel}
            className="sr-only"
            value={shownFree ?? palette[value]}
            onChange={(event) => onFree(event.target.value)}
          />
        </label>
      </div>
    </div>
  );
}

export interface LookEditorProps {
  look: CatLook;
  outfits: readonly OutfitId[];
  onChange(look: CatLook): void;
  /** The colour commit's timeouts (tests). */
  timers?: CommitTimers;
}

export function LookEditor({ look, outfits, onChange, timers = windowTimers }: LookEditorProps) {
  const [tab, setTab] = useState<TabId>("fur");
  const [view, setView] = useState(0);
  const [pending, setPending] = useState<{ for: CatLook; colours: Pending }>({ for: look, colours: {} });
  const [preview, setPreview] = useState<OutfitId | null>(null);
  const latest = useRef({ look, onChange });
  useEffect(() => {
    latest.current = { look, onChange };
  });
  const commitRef = useRef<ColourCommit | null>(null);
  useEffect(() => {
    const commit = new ColourCommit(timers, (field: FreeColour, colour: string) =>
      latest.current.onChange({ ...latest.current.look, [field]: colour }),
    );
    commitRef.current = commit;
    return () => commit.cancel();
  }, [timers]);

  // pending colours belong to the look they were picked over
  const colours = pending.for === look ? pending.colours : {};
  const edited = editedLook(look, colours);
  const bare: CatLook = { ...edited, outfit: "none" };
  const set = (change: Partial<CatLook>) => {
    commitRef.current?.cancel();
    onChange({ ...look, ...change });
  };
  const free = (field: FreeColour, colour: string) => {
    setPending({ for: look, colours: { ...colours, [field]: colour } });
    commitRef.current?.change(field, colour);
  };
  const shownLook = tab === "outfit" && preview ? { ...edited, outfit: preview } : edited;
  const cards = outfitCards(OutfitId.options);
  const anyLocked = cards.some((outfit) => !outfits.includes(outfit));

  const options = <T extends string>(
    field: "pattern" | "eyeShape" | "ears" | "tail" | "collar" | "hat",
    values: readonly T[],
    crop: Crop,
    shape: (value: T) => CatLook = (value) => ({ ...bare, [field]: value }),
  ) => (
    <OptionGrid
      values={values}
      crop={crop}
      card={(value) => ({
        look: shape(value),
        name: (lookNames[field] as Record<string, string>)[value]!,
        current: look[field] === value,
        onClick: () => set({ [field]: value } as Partial<CatLook>),
      })}
    />
  );

  return (
    <div className="flex gap-3">
      <div className="flex min-w-0 flex-1 flex-col gap-2">
        <div role="tablist" className="flex gap-1">
          {TABS.map((t) => (
            <button
              key={t.id}
              type="button"
              role="tab"
              aria-selected={tab === t.id}
              onClick={() => {
                setTab(t.id);
                setPreview(null);
              }}
              className={`m2-press rounded-md px-2 py-1 text-xs font-semibold ${
                tab === t.id ? "bg-white/15" : ""
              }`}
            >
              {t.label}
            </button>
          ))}
        </div>
        {tab === "fur" && (
          <>
            <ColourRow
              title="Cor do pelo"
              palette={furColors}
              names={lookNames.fur}
              value={look.fur}
              free={look.furColor}
              shownFree={edited.furColor}
              pickerLabel="Escolher outra cor de pelo"
              onPick={(fur) => set({ fur, furColor: undefined })}
              onFree={(colour) => free("furColor", colour)}
            />
            <h3 className="text-xs font-semibold">Padrão</h3>
            {options("pattern", FurPattern.options, "body")}
          </>
        )}
        {tab === "face" && (
          <>
            <ColourRow
              title="Cor dos olhos"
              palette={eyeColors}
              names={lookNames.eyes}
              value={look.eyes}
              free={look.eyeColor}
              shownFree={edited.eyeColor}
              pickerLabel="Escolher outra cor de olhos"
              onPick={(eyes) => set({ eyes, eyeColor: undefined })}
              onFree={(colour) => free("eyeColor", colour)}
            />
            <h3 className="text-xs font-semibold">Formato dos olhos</h3>
            {options("eyeShape", EyeShape.options, "face")}
            <h3 className="text-xs font-semibold">Orelhas</h3>
            {options("ears", Ears.options, "face", (ears) => ({ ...bare, ears, hat: "none" }))}
          </>
        )}
        {tab === "body" && (
          <>
            <h3 className="text-xs font-semibold">Rabo</h3>
            {options("tail", Tail.options, "body")}
            <h3 className="text-xs font-semibold">Coleira</h3>
            {options("collar", Collar.options, "body")}
          </>
        )}
        {tab === "hat" && (
          <>
            <h3 className="text-xs font-semibold">Chapéu</h3>
            {options("hat", Hat.options, "face")}
            {look.outfit && look.outfit !== "none" && (
              <p className="text-xs opacity-80">
                Com a roupa que você está usando, o capuz fica no lugar do chapéu.
              </p>
            )}
          </>
        )}
        {tab === "outfit" && (
          <>
            <h3 className="text-xs font-semibold">Trajes</h3>
            <OptionGrid
              values={cards}
              crop="body"
              card={(outfit) => ({
                look: { ...edited, outfit },
                name: lookNames.outfit[outfit],
                current: preview ? preview === outfit : look.outfit === outfit,
                locked: !outfits.includes(outfit),
                onClick: () => {
                  const click = outfitClick(look, outfit, outfits, preview);
                  setPreview(click.preview);
                  if (click.commit) {
                    commitRef.current?.cancel();
                    onChange(click.commit);
                  }
                },
              })}
            />
            {preview ? (
              <p className="text-xs opacity-80">
                {`${lookNames.outfit[preview]} é exclusivo da equipe da Murvela: aqui dá só pra olhar. Seu gato continua como estava.`}
              </p>
            ) : (
              anyLocked && (
                <p className="text-xs opacity-80">
                  Os trajes com cadeado são exclusivos da equipe da Murvela. Clique pra ver como fica.
                </p>
              )
            )}
          </>
        )}
      </div>
      <div
        className="flex shrink-0 flex-col items-center gap-2 rounded-lg py-2"
        style={{ width: 136, background: "#6b6485" }}
      >
        <CatTurnPreview look={shownLook} view={view} />
        <button
          type="button"
          className="m2-press rounded-md bg-black/25 px-2 py-1 text-xs font-semibold text-white"
          onClick={() => setView((v) => (v + 1) % 4)}
        >
          Girar
        </button>
      </div>
    </div>
  );
}
