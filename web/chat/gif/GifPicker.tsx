import { useCallback, useEffect, useRef, useState } from "react";
import type { GifConfig, GifItem, GifProvider } from "../../core/records.ts";
import { useIsMobile } from "../../shell/layout/layout-context.tsx";
import { PickerPanel } from "../view/PickerPanel.tsx";
import { loadGifConfig, searchGifs } from "./gif-search.ts";

export const GIF_TOGGLE_ATTR = "data-gif-toggle";
export const GIF_DEBOUNCE_MS = 300;
const FAILED = "Não deu pra buscar.";
const PROVIDER_NAMES: Record<GifProvider, string> = { klipy: "KLIPY", tenor: "Tenor", giphy: "GIPHY" };

/** The shared GIF configuration once it is known; off until then. */
export function useGifConfig(): GifConfig | null {
  const [config, setConfig] = useState<GifConfig | null>(null);
  useEffect(() => {
    let live = true;
    void loadGifConfig().then((c) => live && setConfig(c));
    return () => {
      live = false;
    };
  }, []);
  return config;
}

export interface GifPickerProps {
  onPick(gif: GifItem): void;
  onClose(): void;
}

interface Results {
  gifs: GifItem[];
  provider: GifProvider | null;
  loading: boolean;
  error: string | null;
  /** The query the shown results answer, once a search finished. */
  answered: string | null;
}

/** The composer's GIF search: trending at first, then what the typed words find. */
export function GifPicker({ onPick, onClose }: GifPickerProps) {
  const narrow = useIsMobile();
  const [query, setQuery] = useState("");
  const [results, setResults] = useState<Results>({
    gifs: [],
    provider: null,
    loading: true,
    error: null,
    answered: null,
  });
  const search = useRef<HTMLInputElement>(null);
  // Every change of the query moves this on, so an answer to an earlier one is dropped when it comes.
  const latest = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const run = useCallback((q: string) => {
    const id = ++latest.current;
    searchGifs(q).then(
      (answer) => {
        if (id === latest.current) setResults({ ...answer, loading: false, error: null, answered: q });
      },
      (error: unknown) => {
        if (id !== latest.current) return;
        const text = error instanceof Error && error.message.trim() !== "" ? error.message : FAILED;
        setResults((r) => ({ ...r, loading: false, error: text }));
      },
    );
  }, []);

  useEffect(() => {
    search.current?.focus();
    run("");
    return () => clearTimeout(timer.current);
  }, [run]);

  const change = (value: string) => {
    setQuery(value);
    clearTimeout(timer.current);
    latest.current++;
    const q = value.trim();
    const start = () => {
      setResults((r) => ({ ...r, loading: true }));
      run(q);
    };
    if (q === "") start();
    else timer.current = setTimeout(start, GIF_DEBOUNCE_MS);
  };

  const { gifs, loading, error, answered, provider } = results;
  let status: string | null = null;
  if (error === null && gifs.length === 0) {
    if (loading) status = "Carregando…";
    else if (answered !== null) status = `Nada encontrado pra “${answered}”.`;
  }

  return (
    <PickerPanel
      label="GIFs"
      wideWidth="w-[440px]"
      toggleAttr={GIF_TOGGLE_ATTR}
      searchRef={search}
      search={{
        value: query,
        placeholder: "Buscar GIF…",
        label: "Buscar GIF",
        onChange: change,
      }}
      onClose={onClose}
    >
      <div className="min-h-0 flex-1 overflow-y-auto px-2">
        {error !== null && <p className="py-2 text-center text-[13px] text-danger">{error}</p>}
        {status !== null && <p className="py-4 text-center text-[13px] text-text-3">{status}</p>}
        <div
          className={`grid gap-1 ${narrow ? "grid-cols-2" : "grid-cols-3"}`}
          style={{ opacity: loading && gifs.length > 0 ? 0.6 : 1 }}
        >
          {gifs.map((gif) => (
            <button
              key={gif.id}
              type="button"
              title={gif.title}
              className="m2-press overflow-hidden rounded bg-surface-2"
              onClick={() => onPick(gif)}
            >
              <img
                src={gif.preview}
                alt=""
                loading="lazy"
                className="block w-full object-cover"
                style={{ aspectRatio: `${gif.width} / ${gif.height}` }}
              />
            </button>
          ))}
        </div>
      </div>
      <div className="flex shrink-0 items-center justify-between px-3 py-1.5 text-[11px] text-text-3">
        <span>{query.trim() === "" ? "Em alta" : "Resultados"}</span>
        {provider && <span>Powered by {PROVIDER_NAMES[provider]}</span>}
      </div>
    </PickerPanel>
  );
}
