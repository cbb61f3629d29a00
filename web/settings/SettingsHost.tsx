import { Settings } from "lucide-react";
import { useEffect } from "react";
import { closeSettings, openSettings, useSettingsDoor } from "./settings-door.ts";
import { SettingsModal } from "./SettingsModal.tsx";

/** The main window's settings modal, shown while the settings door is open. */
export function SettingsHost() {
  const door = useSettingsDoor();
  // Signing out unmounts the host: the next account starts with the settings closed.
  useEffect(() => closeSettings, []);
  return <SettingsModal open={door.open} onClose={closeSettings} initialSection={door.section} />;
}

/** The gear that opens the settings at the section asked for last. */
export function SettingsButton({ className = "" }: { className?: string }) {
  return (
    <button
      type="button"
      aria-label="Configurações"
      title="Configurações"
      className={`m2-press flex size-8 items-center justify-center rounded-lg text-text-2 hover:bg-surface-2 hover:text-text-1 ${className}`}
      onClick={() => openSettings()}
    >
      <Settings size={18} aria-hidden />
    </button>
  );
}
