import { useEffect, useState } from "react";
import { setCallWidgetEnabled, useCallWidgetEnabled } from "../../shell/companion/call-widget.ts";
import { useIsMobile } from "../../shell/layout/layout-context.tsx";
import { platform } from "../../shell/platform/platform.ts";
import { useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import {
  appliedEchoCancel,
  backgroundAudioVerdict,
  ECHO_CANCEL_MODES,
  mixOffEnabled,
  onProbeLog,
  requestedEchoCancel,
  setEchoCancelMode,
  setMixOff,
} from "../../voice/audio-probe.ts";
import { GATE_MODES, NOISE_MODES, normaliseGate, type GateLevel } from "../../voice/mic-settings.ts";
import { onMicLevel } from "../../voice/mic-levels.ts";
import {
  setShareCodec,
  setShareHwAccel,
  shareCodec,
  shareHwAccel,
  type ShareCodec,
} from "../../voice/share.ts";
import type { AudioDeviceKind } from "../../core/session/calls.ts";
import { Dropdown } from "../frame/Dropdown.tsx";
import { AnchorLabel, SectionHint, ToggleRow } from "../frame/blocks.tsx";
import { meterFraction, meterStatus, meterView, segmentTones, type SegmentTone } from "./mic-meter.ts";
import { useMicTestLevel } from "./use-mic-test-level.ts";

interface DeviceChoice {
  kind: AudioDeviceKind;
  title: string;
  unnamed: string;
  none: string;
}

const DEVICES: readonly DeviceChoice[] = [
  {
    kind: "audioinput",
    title: "Microfone",
    unnamed: "Microfone sem nome",
    none: "Nenhum microfone encontrado",
  },
  {
    kind: "audiooutput",
    title: "Saída de áudio",
    unnamed: "Saída sem nome",
    none: "Nenhuma saída encontrada",
  },
];

type Listed = { deviceId: string; label: string }[];

/** The device's options: one per device, or the single empty one that says there is none. */
export function deviceOptions(devices: Listed, choice: DeviceChoice): { value: string; label: string }[] {
  if (devices.length === 0) return [{ value: "", label: choice.none }];
  return devices.map((d) => ({ value: d.deviceId, label: d.label || choice.unnamed }));
}

const loadDeviceList = () => import("../../voice/engine/device-list.ts");

function DevicePicker({ choice, onChosen }: { choice: DeviceChoice; onChosen?: (id: string) => void }) {
  const { setAudioDevice } = useSessionActions();
  const [devices, setDevices] = useState<Listed | null>(null);
  const [chosen, setChosen] = useState("");
  useEffect(() => {
    let live = true;
    // Listing asks the media library, which is fetched here rather than at sign-in.
    void loadDeviceList().then(async ({ listAudioDevices, preferredDevice }) => {
      const list = await listAudioDevices(choice.kind);
      if (!live) return;
      const listed = list.map((d) => ({ deviceId: d.deviceId, label: d.label }));
      setDevices(listed);
      const id = preferredDevice(choice.kind) ?? listed[0]?.deviceId ?? "";
      setChosen(id);
      onChosen?.(id);
    });
    return () => {
      live = false;
    };
  }, [choice.kind, onChosen]);
  return (
    <div className="min-w-0 flex-1">
      <AnchorLabel>{choice.title}</AnchorLabel>
      <Dropdown
        aria-label={choice.title}
        value={chosen}
        // Until the devices are listed there is nothing to choose, and nothing yet to say about them.
        options={devices === null ? [] : deviceOptions(devices, choice)}
        onChange={(id) => {
          setChosen(id);
          onChosen?.(id);
          void setAudioDevice(choice.kind, id);
        }}
      />
    </div>
  );
}

const REPORT_EVERY_MS = 80;

/** The call chain's gate reports, one at most every 80 ms, rounded; none outside a call. */
function useCallReport(connected: boolean): GateLevel | null {
  const [report, setReport] = useState<GateLevel | null>(null);
  useEffect(() => {
    if (!connected) return;
    let last = -Infinity;
    const stop = onMicLevel((level) => {
      const now = performance.now();
      if (now - last < REPORT_EVERY_MS) return;
      last = now;
      setReport({ db: Math.round(level.db), threshold: Math.round(level.threshold), open: level.open });
    });
    return () => {
      stop();
      setReport(null);
    };
  }, [connected]);
  return connected ? report : null;
}

const TONES: Record<SegmentTone, string> = {
  dark: "bg-surface-3",
  grey: "bg-text-3",
  red: "bg-danger",
  accent: "bg-accent",
};

function InputSensitivity({ inputId }: { inputId: string }) {
  const { setMicGate } = useSessionActions();
  const gate = normaliseGate(useSessionSlice("calls", (s) => s.micGate));
  const connected = useSessionSlice("calls", (s) => s.connectedRoomId) !== null;
  const [testing, setTesting] = useState(true);
  const testLevel = useMicTestLevel(inputId, testing);
  const report = useCallReport(connected);
  const input = { mode: gate.mode, thresholdDb: gate.thresholdDb, report, testLevel, testing };
  const view = meterView(input);
  const hint = GATE_MODES.find((m) => m.mode === gate.mode)?.hint;
  return (
    <div>
      <div className="flex items-center justify-between">
        <AnchorLabel>Sensibilidade de entrada</AnchorLabel>
        <button
          type="button"
          className="mb-2 text-[12px] text-text-2 hover:text-text-1"
          onClick={() => setTesting((on) => !on)}
        >
          {testing ? "Pausar teste" : "Testar mic"}
        </button>
      </div>
      <div className="flex gap-1.5">
        {GATE_MODES.map((m) => (
          <button
            key={m.mode}
            type="button"
            aria-pressed={m.mode === gate.mode}
            className={`m2-press h-8 rounded-lg px-3 text-[13px] ${
              m.mode === gate.mode ? "bg-text-1 text-bg" : "bg-surface-2 text-text-2 hover:bg-surface-3"
            }`}
            onClick={() => setMicGate({ ...gate, mode: m.mode })}
          >
            {m.label}
          </button>
        ))}
      </div>
      {hint && <p className="mt-1.5 text-[11px] text-text-3">{hint}</p>}
      <div className="relative mt-3" data-testid="mic-meter">
        <div className="flex h-2.5 gap-[3px]">
          {segmentTones(input, view).map((tone, k) => (
            <span key={k} data-tone={tone} className={`h-full flex-1 rounded-sm ${TONES[tone]}`} />
          ))}
        </div>
        {view.threshold !== null && (
          <span
            className="absolute -top-0.5 h-3.5 w-0.5 bg-text-1"
            style={{ left: `${meterFraction(view.threshold) * 100}%` }}
            title={`Limiar: ${Math.round(view.threshold)} dB`}
          />
        )}
      </div>
      {gate.mode === "manual" && (
        <input
          type="range"
          min={-90}
          max={-10}
          step={1}
          aria-label="Limiar da sensibilidade"
          className="mt-3 w-full accent-[var(--color-accent)]"
          value={gate.thresholdDb}
          onChange={(event) => setMicGate({ ...gate, thresholdDb: Number(event.target.value) })}
        />
      )}
      <p className="mt-2 text-[12px] text-text-2" role="status">
        {meterStatus(input, view)}
      </p>
    </div>
  );
}

function NoiseSuppression() {
  const { setNoiseMode } = useSessionActions();
  const mode = useSessionSlice("calls", (s) => s.noiseMode);
  const chosen = NOISE_MODES.find((m) => m.mode === mode) ?? NOISE_MODES[0]!;
  return (
    <div>
      <AnchorLabel>Supressão de ruído</AnchorLabel>
      <Dropdown
        aria-label="Supressão de ruído"
        value={chosen.mode}
        options={NOISE_MODES.map((m) => ({ value: m.mode, label: m.label }))}
        onChange={(value) => setNoiseMode(value)}
      />
      <p className="mt-1.5 text-[12px] text-text-3">{`${chosen.hint} Vale na hora, inclusive em chamada.`}</p>
    </div>
  );
}

const CODECS: readonly { value: ShareCodec; label: string }[] = [
  { value: "h264", label: "H.264 — usa a placa de vídeo (recomendado)" },
  { value: "vp8", label: "VP8 — compatibilidade (usa a CPU)" },
];

export function ShareCodecSelect() {
  const [codec, setCodec] = useState<ShareCodec>(() => shareCodec());
  return (
    <Dropdown
      aria-label="Codec da transmissão"
      value={codec}
      options={CODECS}
      onChange={(value) => {
        setCodec(value);
        setShareCodec(value);
      }}
    />
  );
}

function ShareSettings() {
  const [hwAccel, setHwAccel] = useState(() => shareHwAccel());
  if (platform.shareKind === "native")
    return (
      <div>
        <AnchorLabel>Compartilhar tela — codec H.264</AnchorLabel>
        <ToggleRow
          title="Transmitir em H.264 — mais leve que VP8 com jogo aberto"
          hint="Encoder mais leve pra CPU. Nesse modo a camada leve para quem tem conexão fraca fica desligada (uma camada só). Vale na próxima transmissão."
          checked={hwAccel}
          onChange={(on) => {
            setHwAccel(on);
            setShareHwAccel(on);
          }}
        />
      </div>
    );
  return (
    <div>
      <AnchorLabel>Codec da transmissão</AnchorLabel>
      <ShareCodecSelect />
      <p className="mt-1.5 text-[12px] text-text-3">
        H.264 alivia a CPU e segura os 60 fps com jogo aberto. Se a live ficar com artefatos/tela preta em
        alguma máquina, troque pra VP8. Vale na próxima transmissão.
      </p>
    </div>
  );
}

/** The phone browsers' echo-cancellation experiment, drawn again whenever the diagnostics log a line. */
export function PhoneAudioOutput() {
  const [, redraw] = useState(0);
  useEffect(() => onProbeLog(() => redraw((n) => n + 1)), []);
  const requested = requestedEchoCancel();
  const applied = appliedEchoCancel();
  const verdict = backgroundAudioVerdict();
  const hint = ECHO_CANCEL_MODES.find((m) => m.aec === requested)?.hint ?? "";
  return (
    <div>
      <AnchorLabel>Saída de áudio no celular (em teste)</AnchorLabel>
      <p className="mb-2 text-[12px] text-text-3">
        O navegador não deixa escolher entre alto-falante e o fone de encostar no ouvido — quem decide isso é
        o cancelamento de eco. Troque durante uma chamada, com alguém falando: o microfone é republicado na
        hora e o som muda de lugar sem você sair da sala.
      </p>
      <div className="grid grid-cols-2 gap-2">
        {ECHO_CANCEL_MODES.map((mode) => (
          <button
            key={mode.label}
            type="button"
            aria-pressed={mode.aec === requested}
            className={
              mode.aec === requested
                ? "rounded-md bg-text-1 px-3 py-2 text-[13px] text-bg"
                : "rounded-md bg-surface-2 px-3 py-2 text-[13px] text-text-2 hover:bg-surface-3"
            }
            onClick={() => void setEchoCancelMode(mode.aec)}
          >
            {mode.label}
          </button>
        ))}
      </div>
      <p className="mt-1.5 text-[12px] text-text-3">
        {hint}{" "}
        {applied !== null
          ? `Aplicado agora: ${applied}.`
          : "Entre numa chamada com o microfone ligado para ver o que o navegador aceitou."}
      </p>
      <label className="mt-3 flex items-start gap-2 text-[13px] text-text-1">
        <input
          type="checkbox"
          checked={mixOffEnabled()}
          onChange={(event) => {
            setMixOff(event.target.checked);
            redraw((n) => n + 1);
          }}
        />
        <span>
          Segurar o áudio com o navegador minimizado
          <span className="block text-[12px] text-text-3">
            Tira a mixagem que passa o áudio por um processador do navegador — é ela que costuma travar quando
            o celular manda a página pro segundo plano. Em troca, o volume por pessoa acima de 100% para de
            funcionar. Vale na próxima vez que você entrar numa sala.
          </span>
        </span>
      </label>
      {verdict !== null && (
        <p className="mt-1.5 text-[12px] text-text-3">Última vez que você minimizou: {verdict}</p>
      )}
    </div>
  );
}

/** Devices, the input meter with the gate, noise suppression, the share codec and the call widget. */
export function VoiceSection() {
  const widget = useCallWidgetEnabled();
  const isMobile = useIsMobile();
  const [inputId, setInputId] = useState<string | null>(null);
  return (
    <>
      <SectionHint hint="Mudanças de dispositivo valem na hora, inclusive em chamada." />
      <div className="flex flex-col gap-6">
        <div className="flex flex-col gap-4 md:flex-row">
          {DEVICES.map((choice) => (
            <DevicePicker
              key={choice.kind}
              choice={choice}
              onChosen={choice.kind === "audioinput" ? setInputId : undefined}
            />
          ))}
        </div>
        {isMobile && !platform.isDesktop && <PhoneAudioOutput />}
        {inputId !== null && <InputSensitivity inputId={inputId} />}
        <NoiseSuppression />
        <ShareSettings />
        {platform.isDesktop && (
          <div>
            <AnchorLabel>Widget da chamada</AnchorLabel>
            <ToggleRow
              title="Mostrar quem está na chamada por cima das outras janelas"
              hint="Uma janelinha com os avatares da sala, com destaque em quem está falando. Arraste pra qualquer lugar da tela, fora da Murvela também; o ✕ nela esconde até a próxima chamada."
              checked={widget}
              onChange={setCallWidgetEnabled}
            />
          </div>
        )}
      </div>
    </>
  );
}
