// Audio diagnostics: the echo-cancellation experiment, a short log of its own, the check of remote audio while
// the window is hidden and, with ?probe=1, every audio context watched in a panel over the page.
import { PREF_KEYS } from "../shell/prefs/keys.ts";
import { readJsonPref, writePref } from "../shell/prefs/storage.ts";

export type EchoCancelMode = "system" | "browser" | "off";

export interface AudioProbeSettings {
  aec: EchoCancelMode | null;
  mixOff: boolean;
}

export const ECHO_CANCEL_MODES: readonly { aec: EchoCancelMode | null; label: string; hint: string }[] = [
  { aec: null, label: "Padrão", hint: "Deixa o navegador escolher. É como está hoje." },
  {
    aec: "system",
    label: "Do aparelho",
    hint: "Cancelamento de eco do próprio celular. A aposta é que o som saia no fone de encostar no ouvido.",
  },
  {
    aec: "browser",
    label: "Por software",
    hint: "Cancelamento de eco feito pelo navegador. A aposta é que o som saia no alto-falante, sem abrir eco.",
  },
  {
    aec: "off",
    label: "Sem eco",
    hint: "Sem cancelamento nenhum. Deve sair no alto-falante, mas os outros podem te ouvir em eco. Serve de teste.",
  },
];

export const PROBE_LOG_LINES = 300;
export const PANEL_LINES = 60;
const PANEL_TICK_MS = 3000;

/** Capture options as the engine builds them; `echoCancellationType` is passed on to the browser as it is. */
export interface MicConstraints {
  deviceId?: string;
  echoCancellation?: boolean;
  noiseSuppression?: boolean;
  echoCancellationType?: string;
}

/** The raw capture track as the diagnostics read it. */
export interface MicSource {
  label: string;
  getSettings(): MediaTrackSettings & { echoCancellationType?: string };
}

export interface VoiceHooks {
  /** Re-captures the microphone with the current echo setting. */
  republish(): Promise<void>;
  /** The remote audio elements now playing. */
  audioElements(): readonly HTMLMediaElement[];
}

export interface AudioProbeDeps {
  now(): number;
  window: Window & typeof globalThis;
  probeMode: boolean;
}

export function parseProbeSettings(stored: unknown): AudioProbeSettings {
  const record = typeof stored === "object" && stored !== null ? (stored as Record<string, unknown>) : {};
  const aec = record.aec;
  return {
    aec: aec === "system" || aec === "browser" || aec === "off" ? aec : null,
    mixOff: record.mixOff === true,
  };
}

export function applyEchoCancelTo(constraints: MicConstraints, aec: EchoCancelMode | null): MicConstraints {
  if (aec === null) return constraints;
  if (aec === "off") return { ...constraints, echoCancellation: false };
  return { ...constraints, echoCancellation: true, echoCancellationType: aec };
}

export function backgroundVerdict(awaySeconds: number, playedSeconds: number): string | null {
  if (awaySeconds < 2) return null;
  const n = Math.round(awaySeconds);
  const a = Math.round(playedSeconds);
  return playedSeconds > 0.8 * awaySeconds
    ? `Ficou ${n}s fora e o áudio tocou ${a}s — continuou normal.`
    : `Ficou ${n}s fora e o áudio só tocou ${a}s — parou em segundo plano.`;
}

function elementStates(elements: readonly HTMLMediaElement[]): string {
  if (elements.length === 0) return "sem áudio remoto";
  return elements.map((element) => (element.paused ? "pausado" : "tocando")).join(" · ");
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function createAudioProbe(deps: AudioProbeDeps) {
  const loadedAt = deps.now();
  const settings = parseProbeSettings(readJsonPref(PREF_KEYS.audioProbe));
  let appliedEchoCancel: string | null = null;
  let backgroundAudioVerdict: string | null = null;
  const lines: string[] = [];
  const subscribers = new Set<(lines: readonly string[]) => void>();
  let hooks: VoiceHooks | null = null;
  const contexts: AudioContext[] = [];
  let started = false;

  const save = () => writePref(PREF_KEYS.audioProbe, JSON.stringify(settings));
  const notify = () => {
    for (const subscriber of subscribers) subscriber(lines);
  };

  function probeLog(text: string): void {
    const seconds = ((deps.now() - loadedAt) / 1000).toFixed(1).padStart(6);
    lines.push(`${seconds}  ${text}`);
    if (lines.length > PROBE_LOG_LINES) lines.splice(0, lines.length - PROBE_LOG_LINES);
    notify();
  }

  const remoteElements = () => hooks?.audioElements() ?? [];
  const contextStates = () => (contexts.length ? contexts.map((ctx) => ctx.state).join(",") : "nenhum");

  function watchBackgroundAudio(): void {
    const doc = deps.window.document;
    let hiddenAt: number | null = null;
    let positionAtHide = 0;
    const furthest = () => Math.max(0, ...remoteElements().map((element) => element.currentTime || 0));
    doc.addEventListener("visibilitychange", () => {
      if (doc.hidden) {
        hiddenAt = deps.now();
        positionAtHide = furthest();
        probeLog(`>>> minimizou (${elementStates(remoteElements())})`);
        return;
      }
      if (hiddenAt === null) return;
      const away = (deps.now() - hiddenAt) / 1000;
      hiddenAt = null;
      const verdict = backgroundVerdict(away, furthest() - positionAtHide);
      if (verdict === null) return;
      backgroundAudioVerdict = verdict;
      probeLog(`<<< ${verdict}`);
    });
  }

  function instrumentAudioContexts(): void {
    const win = deps.window;
    const Original = win.AudioContext;
    if (typeof Original !== "function") return;
    class WatchedAudioContext extends Original {
      constructor(options?: AudioContextOptions) {
        super(options);
        contexts.push(this);
        const name = `ctx${contexts.length}`;
        probeLog(`${name} criado (${this.state})`);
        this.addEventListener("statechange", () => probeLog(`${name} → ${this.state}`));
      }
    }
    win.AudioContext = WatchedAudioContext;
  }

  function showPanel(): void {
    const doc = deps.window.document;
    const panel = doc.createElement("div");
    panel.setAttribute("data-audio-probe", "");
    Object.assign(panel.style, {
      position: "fixed",
      left: "6px",
      right: "6px",
      bottom: "6px",
      zIndex: "2147483647",
      maxHeight: "52vh",
      display: "flex",
      flexDirection: "column",
      background: "rgba(0, 0, 0, 0.82)",
      border: "1px solid rgba(255, 255, 255, 0.25)",
      borderRadius: "6px",
      color: "#e5e7eb",
      font: "11px monospace",
      padding: "4px 6px",
      pointerEvents: "none",
    });
    const header = doc.createElement("div");
    Object.assign(header.style, { whiteSpace: "nowrap", overflow: "hidden", textOverflow: "ellipsis" });
    const body = doc.createElement("pre");
    Object.assign(body.style, { margin: "0", overflow: "auto", whiteSpace: "pre-wrap" });
    panel.append(header, body);
    const refresh = () => {
      header.textContent =
        `pedido=${settings.aec ?? "padrão"} · aplicado=${appliedEchoCancel ?? "—"} · ` +
        `mix=${settings.mixOff ? "off" : "on"} · ctx:${contextStates()}`;
      body.textContent = lines.slice(-PANEL_LINES).join("\n");
      body.scrollTop = body.scrollHeight;
    };
    subscribers.add(refresh);
    refresh();
    doc.body.append(panel);
    deps.window.setInterval(() => {
      const visibility = doc.hidden ? "escondido" : "visível";
      probeLog(`${visibility} · ctx:${contextStates()} · ${elementStates(remoteElements())}`);
    }, PANEL_TICK_MS);
  }

  return {
    applyEchoCancelProbe: (constraints: MicConstraints) => applyEchoCancelTo(constraints, settings.aec),
    mixOff: () => settings.mixOff,
    reportMicSettings(track: MicSource | null): void {
      if (!track) return;
      const applied = track.getSettings();
      appliedEchoCancel =
        applied.echoCancellation === false
          ? "desligado"
          : applied.echoCancellation === true
            ? (applied.echoCancellationType ?? "ligado (o navegador não disse o tipo)")
            : "não informado (faixa já processada)";
      const noise = applied.noiseSuppression ?? "?";
      probeLog(`mic ligado — eco: ${appliedEchoCancel} · ruído: ${noise} · ${track.label || "?"}`);
    },
    registerVoiceHooks(next: VoiceHooks): void {
      hooks = next;
    },
    probeLog,
    onProbeLog(listener: (lines: readonly string[]) => void): () => void {
      subscribers.add(listener);
      return () => subscribers.delete(listener);
    },
    probeLines: (): readonly string[] => lines,
    requestedEchoCancel: () => settings.aec,
    appliedEchoCancel: () => appliedEchoCancel,
    backgroundAudioVerdict: () => backgroundAudioVerdict,
    mixOffEnabled: () => settings.mixOff,
    async setEchoCancelMode(mode: EchoCancelMode | null): Promise<void> {
      settings.aec = mode;
      appliedEchoCancel = null;
      save();
      notify();
      probeLog(`eco → ${mode ?? "padrão"}`);
      if (!hooks) {
        probeLog("(fora de chamada — vale quando entrar numa sala)");
        return;
      }
      try {
        await hooks.republish();
      } catch (error) {
        probeLog(`falhou ao republicar o mic: ${errorText(error)}`);
      }
    },
    setMixOff(on: boolean): void {
      settings.mixOff = on;
      save();
      notify();
    },
    startAudioProbe(): void {
      if (started) return;
      started = true;
      watchBackgroundAudio();
      probeLog(
        `sonda pronta — eco=${settings.aec ?? "padrão"} · mix=${settings.mixOff ? "desligado" : "ligado"}`,
      );
      if (!deps.probeMode) return;
      instrumentAudioContexts();
      showPanel();
    },
  };
}

export type AudioProbe = ReturnType<typeof createAudioProbe>;

function isProbeMode(): boolean {
  try {
    return new URLSearchParams(location.search).get("probe") === "1";
  } catch {
    return false;
  }
}

/** The main window's diagnostics, read when this script loads. */
export const audioProbe: AudioProbe = createAudioProbe({
  now: () => performance.now(),
  window,
  probeMode: isProbeMode(),
});

export const {
  applyEchoCancelProbe,
  mixOff,
  reportMicSettings,
  probeLog,
  onProbeLog,
  requestedEchoCancel,
  appliedEchoCancel,
  backgroundAudioVerdict,
  mixOffEnabled,
  setEchoCancelMode,
  setMixOff,
  startAudioProbe,
} = audioProbe;
