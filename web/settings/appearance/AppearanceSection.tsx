import { useCallback, useRef, useState, type ChangeEvent } from "react";
import { api } from "../../core/api.ts";
import { cssUrl } from "../../shell/ui/css-url.ts";
import { PAGE_EVENTS } from "../../shell/prefs/keys.ts";
import { ACCENT_PRESETS, currentAccent, setAccent } from "../../shell/styles/accent.ts";
import {
  chatBackgroundDim,
  chatBackgroundOf,
  setChatBackground,
  setChatBackgroundDim,
} from "../../shell/styles/chat-background.ts";
import { usePageEvents } from "../../shell/styles/page-events.ts";
import { SEASON_TEXTS, setSeasonFlag, useSeason } from "../../shell/styles/seasons.ts";
import { StyleCards } from "../../shell/styles/StyleCards.tsx";
import { UI_SCALES, currentUiScale, setUiScale } from "../../shell/styles/ui-scale.ts";
import {
  isMotionOff,
  isPerformanceMode,
  isReduceTransparency,
  setMotionOff,
  setPerformanceMode,
  setReduceTransparency,
} from "../../shell/styles/ui-style.ts";
import { AnchorLabel, SectionHint, ToggleRow, secondaryButtonClass } from "../frame/blocks.tsx";
import {
  CHAT_BACKGROUND_MAX_BYTES,
  CHAT_BACKGROUND_TYPES,
  lookSwitchRows,
  sameColour,
} from "./look-switches.ts";
import { Slider } from "../../shell/ui/Slider.tsx";

const UI_SCALE_EVENTS = [PAGE_EVENTS.uiScale] as const;
const ACCENT_EVENTS = [PAGE_EVENTS.accent] as const;
const CHAT_BG_EVENTS = [PAGE_EVENTS.chatBg] as const;

function Lead({ children }: { children: string }) {
  return <p className="mb-3 text-[13px] leading-relaxed text-text-2">{children}</p>;
}

function SeasonSettings() {
  const season = useSeason();
  if (season.calendar === null || season.active === null) return null;
  const texts = SEASON_TEXTS[season.active];
  const id = season.active;
  return (
    <div className="mt-4">
      <AnchorLabel>{texts.section}</AnchorLabel>
      <ToggleRow
        title={texts.fxTitle}
        hint={texts.fxHint}
        checked={season.effects}
        onChange={(on) => setSeasonFlag(id, "fxOff", !on)}
      />
      <ToggleRow
        title={texts.sfxTitle}
        hint={texts.sfxHint}
        checked={season.sounds}
        onChange={(on) => setSeasonFlag(id, "sfxOff", !on)}
      />
    </div>
  );
}

function StyleSettings() {
  const season = useSeason();
  const [performance, setPerformance] = useState(isPerformanceMode);
  const [reduceTransparency, setTransparency] = useState(isReduceTransparency);
  const [motionOff, setMotion] = useState(isMotionOff);
  const rows = lookSwitchRows({ performance, reduceTransparency, motionOff });
  const lead =
    season.calendar !== null
      ? `Os dois estilos da Murvela 2.0 e o clima de ${SEASON_TEXTS[season.calendar].cardLabel}. A escolha vale para o app inteiro e fica guardada.`
      : "Os dois estilos da Murvela 2.0. A escolha vale para o app inteiro e fica guardada.";
  return (
    <div>
      <AnchorLabel>Estilo</AnchorLabel>
      <Lead>{lead}</Lead>
      <StyleCards withSeason />
      <div className="mt-6">
        <AnchorLabel>Material e movimento</AnchorLabel>
        <ToggleRow
          title="Modo desempenho"
          hint={rows.performance.hint}
          checked={rows.performance.checked}
          onChange={(on) => {
            setPerformance(on);
            setPerformanceMode(on);
          }}
        />
        <ToggleRow
          title="Reduzir transparência"
          hint={rows.transparency.hint}
          checked={rows.transparency.checked}
          disabled={rows.transparency.disabled}
          onChange={(on) => {
            setTransparency(on);
            setReduceTransparency(on);
          }}
        />
        <ToggleRow
          title="Animações"
          hint={rows.motion.hint}
          checked={rows.motion.checked}
          disabled={rows.motion.disabled}
          onChange={(on) => {
            setMotion(!on);
            setMotionOff(!on);
          }}
        />
      </div>
      <SeasonSettings />
    </div>
  );
}

function AccentSettings() {
  const [accent, setAccentShown] = useState(currentAccent);
  const follow = useCallback((event: Event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (typeof detail === "string") setAccentShown(detail);
  }, []);
  usePageEvents(ACCENT_EVENTS, follow);
  return (
    <div>
      <AnchorLabel>Cor da Murvela</AnchorLabel>
      <Lead>Muda a cor de destaque em todo o app — botões, quem está falando, badges.</Lead>
      <div className="flex flex-wrap items-center gap-2.5">
        {ACCENT_PRESETS.map((preset) => {
          const pressed = sameColour(preset.value, accent);
          return (
            <button
              key={preset.value}
              type="button"
              title={preset.label}
              aria-label={preset.label}
              aria-pressed={pressed}
              className={`m2-press size-8 rounded-full ${pressed ? "ring-2 ring-text-1 ring-offset-2 ring-offset-bg" : ""}`}
              style={{ background: preset.value }}
              onClick={() => setAccent(preset.value)}
            />
          );
        })}
        <label
          title="Cor personalizada"
          className="m2-press relative flex h-8 cursor-pointer items-center rounded-full bg-surface-2 px-3 text-[12px] font-medium text-text-1 hover:bg-surface-3"
        >
          Outra…
          <input
            type="color"
            value={accent}
            className="absolute inset-0 cursor-pointer opacity-0"
            onChange={(event) => setAccent(event.target.value)}
          />
        </label>
      </div>
    </div>
  );
}

function ChatBackgroundSettings() {
  const [image, setImage] = useState(() => chatBackgroundOf(null));
  const [dim, setDim] = useState(chatBackgroundDim);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const follow = useCallback(() => {
    setImage(chatBackgroundOf(null));
    setDim(chatBackgroundDim());
  }, []);
  usePageEvents(CHAT_BG_EVENTS, follow);

  const onFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (!file) return;
    if (file.size > CHAT_BACKGROUND_MAX_BYTES) {
      setError("Imagem grande demais (máx. 6 MB).");
      return;
    }
    setBusy(true);
    setError(null);
    try {
      setChatBackground(await api.uploadChatBackground(file), null);
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : "Não deu certo.");
    } finally {
      setBusy(false);
    }
  };

  return (
    <div>
      <AnchorLabel>Plano de fundo do chat</AnchorLabel>
      <Lead>
        {'Vale em todos os chats. Em cada conversa dá para escolher outra imagem pelo botão "Fundo" no topo.'}
      </Lead>
      <div
        className="relative h-28 overflow-hidden rounded-xl bg-surface-2 bg-cover bg-center ring-1 ring-line"
        style={image ? { backgroundImage: cssUrl(image) } : undefined}
        data-chat-background={image ?? undefined}
      >
        <div className="absolute inset-x-0 bottom-0 flex items-center gap-2 bg-black/50 px-3 py-2">
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={busy}
            onClick={() => chooser.current?.click()}
          >
            {busy ? "Enviando…" : image ? "Trocar imagem" : "Escolher imagem"}
          </button>
          {image && (
            <button
              type="button"
              className={`${secondaryButtonClass} !text-danger`}
              onClick={() => setChatBackground(null, null)}
            >
              Remover
            </button>
          )}
          <input
            ref={chooser}
            type="file"
            accept={CHAT_BACKGROUND_TYPES}
            className="hidden"
            aria-label="Imagem de fundo do chat"
            onChange={(event) => void onFile(event)}
          />
        </div>
      </div>
      <div className="mt-3">
        <div className="mb-1 flex items-center justify-between text-[13px] text-text-2">
          <span id="m2-chatbg-dim">Escurecer imagem (legibilidade)</span>
          <span className="tabular-nums text-text-1">{`${Math.round(dim * 100)}%`}</span>
        </div>
        <Slider
          min={0.2}
          max={0.95}
          step={0.05}
          value={dim}
          aria-labelledby="m2-chatbg-dim"
          className="w-full"
          onChange={setChatBackgroundDim}
        />
      </div>
      {error && <p className="mt-2 text-[12px] text-danger">{error}</p>}
    </div>
  );
}

function UiScaleSettings() {
  const [scale, setScale] = useState(currentUiScale);
  const follow = useCallback((event: Event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (typeof detail === "number") setScale(detail);
  }, []);
  usePageEvents(UI_SCALE_EVENTS, follow);
  return (
    <div>
      <AnchorLabel>Tamanho da interface</AnchorLabel>
      <div className="flex flex-wrap gap-2">
        {UI_SCALES.map((entry) => {
          const current = entry.value === scale;
          return (
            <button
              key={entry.value}
              type="button"
              aria-pressed={current}
              className={`m2-press h-9 rounded-lg px-3 text-[13px] font-medium ${
                current ? "bg-text-1 text-bg" : "bg-surface-2 text-text-1 hover:bg-surface-3"
              }`}
              onClick={() => {
                setScale(entry.value);
                setUiScale(entry.value);
              }}
            >
              {entry.label}
            </button>
          );
        })}
      </div>
    </div>
  );
}

/** Style, comfort switches, season, accent, chat background and UI size; each applies at once and is kept. */
export function AppearanceSection() {
  return (
    <>
      <SectionHint hint="Ctrl+0 volta ao tamanho normal; Ctrl+= e Ctrl+- ajustam — vale em qualquer tela." />
      <div className="flex flex-col gap-6">
        <StyleSettings />
        <AccentSettings />
        <ChatBackgroundSettings />
        <UiScaleSettings />
      </div>
    </>
  );
}
