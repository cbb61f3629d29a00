import { useEffect, useState } from "react";
import { setCallWidgetEnabled, useCallWidgetEnabled } from "../../shell/companion/call-widget.ts";
import { platform } from "../../shell/platform/platform.ts";
import { useSessionActions } from "../../shell/session/SessionProvider.tsx";
import { VoiceEngine, type AudioDeviceKind } from "../../voice/voice-engine.ts";
import { Dropdown } from "../frame/Dropdown.tsx";
import { AnchorLabel, SectionHint, ToggleRow } from "../frame/blocks.tsx";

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

function DevicePicker({ choice }: { choice: DeviceChoice }) {
  const { setAudioDevice } = useSessionActions();
  const [devices, setDevices] = useState<Listed | null>(null);
  const [chosen, setChosen] = useState("");
  useEffect(() => {
    let live = true;
    void VoiceEngine.listAudioDevices(choice.kind).then((list) => {
      if (!live) return;
      const listed = list.map((d) => ({ deviceId: d.deviceId, label: d.label }));
      setDevices(listed);
      setChosen(VoiceEngine.preferredDevice(choice.kind) ?? listed[0]?.deviceId ?? "");
    });
    return () => {
      live = false;
    };
  }, [choice.kind]);
  return (
    <div className="min-w-0 flex-1">
      <AnchorLabel>{choice.title}</AnchorLabel>
      <Dropdown
        aria-label={choice.title}
        value={chosen}
        options={deviceOptions(devices ?? [], choice)}
        onChange={(id) => {
          setChosen(id);
          void setAudioDevice(choice.kind, id);
        }}
      />
    </div>
  );
}

/** Microphone and output device, and the call widget. */
export function VoiceSection() {
  const widget = useCallWidgetEnabled();
  return (
    <>
      <SectionHint hint="Mudanças de dispositivo valem na hora, inclusive em chamada." />
      <div className="flex flex-col gap-6">
        <div className="flex flex-col gap-4 md:flex-row">
          {DEVICES.map((choice) => (
            <DevicePicker key={choice.kind} choice={choice} />
          ))}
        </div>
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
