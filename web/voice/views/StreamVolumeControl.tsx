// The volume of one stream: a speaker that silences and restores, and a slider that unfolds on hover.
import { Volume1, Volume2, VolumeX } from "lucide-react";
import { useRef, useState } from "react";
import { useSessionActions } from "../../shell/session/SessionProvider.tsx";
import { Slider } from "../../shell/ui/Slider.tsx";
import { IconButton } from "../../shell/ui/IconButton.tsx";

export function StreamVolumeControl({ participantId }: { participantId: string }) {
  const { getStreamVolume, setStreamVolume } = useSessionActions();
  const read = () => Math.round(getStreamVolume(participantId) * 100);
  const [value, setValue] = useState(read);
  const lastHeard = useRef(value > 0 ? value : 100);
  const [open, setOpen] = useState(false);

  const apply = (next: number) => {
    setValue(next);
    if (next > 0) lastHeard.current = next;
    setStreamVolume(participantId, next / 100);
  };
  const silent = value === 0;
  const Icon = silent ? VolumeX : value < 60 ? Volume1 : Volume2;
  return (
    <div
      className="flex items-center gap-1 rounded-full bg-black/55 px-1 text-white"
      onPointerEnter={() => {
        const now = read();
        setValue(now);
        if (now > 0) lastHeard.current = now;
        setOpen(true);
      }}
      onPointerLeave={() => setOpen(false)}
      onClick={(event) => event.stopPropagation()}
      onDoubleClick={(event) => event.stopPropagation()}
    >
      <IconButton
        icon={Icon}
        iconSize={15}
        title={silent ? "Tirar o silêncio da live" : `Volume da live: ${value}% (clique para silenciar)`}
        label={silent ? "Tirar o silêncio da live" : "Silenciar a live"}
        className={`m2-press flex size-7 items-center justify-center rounded-full ${silent ? "text-danger-soft" : ""}`}
        onClick={() => apply(silent ? lastHeard.current : 0)}
      />
      {open && (
        <Slider
          min={0}
          max={200}
          step={5}
          value={value}
          aria-label="Volume da live"
          className="w-24"
          onChange={apply}
        />
      )}
    </div>
  );
}
