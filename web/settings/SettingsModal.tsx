import { useEffect, useState } from "react";
import { PREF_KEYS } from "../shell/prefs/keys.ts";
import { readPref, writePref } from "../shell/prefs/storage.ts";
import { Avatar } from "../shell/avatar/Avatar.tsx";
import { useSession } from "../shell/session/SessionProvider.tsx";
import { AboutSection } from "./about/AboutSection.tsx";
import { AccountSection } from "./account/AccountSection.tsx";
import { ProfileSection } from "./profile/ProfileSection.tsx";
import { KeybindsSection } from "./voice/KeybindsSection.tsx";
import { VoiceSection } from "./voice/VoiceSection.tsx";
import type { KeybindAction } from "../core/keybind-types.ts";
import { AppearanceSection } from "./appearance/AppearanceSection.tsx";
import { NotificationsSection } from "./appearance/NotificationsSection.tsx";
import { LATEST_VERSION } from "./changelog/changelog.ts";
import { ChangelogSection } from "./changelog/ChangelogSection.tsx";
import { SectionedModal } from "./frame/SectionedModal.tsx";
import { LogoutSection } from "./LogoutSection.tsx";
import { PendingSection } from "./PendingSection.tsx";
import type { SettingsSectionId } from "./settings-door.ts";
import { settingsSections } from "./settings-sections.ts";

export interface SettingsModalProps {
  open: boolean;
  onClose: () => void;
  initialSection?: SettingsSectionId;
}

/** The action whose key is being recorded in the keybinds pane; Escape and the scrim belong to it meanwhile. */
export type RecordingAction = KeybindAction | null;

function SectionPane({
  id,
  onClose,
  recording,
  setRecording,
}: {
  id: SettingsSectionId;
  onClose: () => void;
  recording: RecordingAction;
  setRecording: (action: RecordingAction) => void;
}) {
  switch (id) {
    case "voice":
      return <VoiceSection />;
    case "binds":
      return <KeybindsSection recording={recording} setRecording={setRecording} />;
    case "account":
      return <AccountSection />;
    case "profile":
      return <ProfileSection />;
    case "appearance":
      return <AppearanceSection />;
    case "notifications":
      return <NotificationsSection />;
    case "changelog":
      return <ChangelogSection />;
    case "about":
      return <AboutSection />;
    case "logout":
      return <LogoutSection onClose={onClose} />;
    default:
      return <PendingSection />;
  }
}

/** "Configurações": the user's settings in one modal screen. */
export function SettingsModal(props: SettingsModalProps) {
  // Mounted afresh on every opening: the initial section, and the seen marker read again.
  return props.open ? <OpenSettings {...props} /> : null;
}

function OpenSettings({ open, onClose, initialSection = "account" }: SettingsModalProps) {
  const { user } = useSession();
  const [active, setActive] = useState<SettingsSectionId>(initialSection);
  const [asked, setAsked] = useState(initialSection);
  const [recording, setRecording] = useState<RecordingAction>(null);
  const [seen, setSeen] = useState<string | null>(() => readPref(PREF_KEYS.changelogSeen));

  if (asked !== initialSection) {
    setAsked(initialSection);
    setActive(initialSection);
  }
  // Showing the changelog is seeing it: the dot goes at once, and for good once stored.
  if (active === "changelog" && seen !== LATEST_VERSION) setSeen(LATEST_VERSION);
  useEffect(() => {
    if (seen === LATEST_VERSION && readPref(PREF_KEYS.changelogSeen) !== LATEST_VERSION)
      writePref(PREF_KEYS.changelogSeen, LATEST_VERSION);
  }, [seen]);

  const header = user ? (
    <button
      type="button"
      title="Editar perfil"
      className="m2-press -mx-1.5 flex w-[calc(100%+12px)] items-center gap-3 rounded-xl p-1.5 text-left hover:bg-surface-2"
      onClick={() => {
        setRecording(null);
        setActive("profile");
      }}
    >
      <Avatar name={user.name} image={user.image} size={44} animate />
      <span className="min-w-0">
        <span className="block truncate text-[15px] font-semibold text-text-1">{user.name}</span>
        <span className="block text-[12px] text-text-3">Editar perfil</span>
      </span>
    </button>
  ) : undefined;

  return (
    <SectionedModal
      open={open}
      onClose={onClose}
      title="Configurações"
      header={header}
      sections={settingsSections(seen !== LATEST_VERSION)}
      active={active}
      onSelect={(id) => {
        // A recording belongs to the keybinds pane: leaving it ends the recording.
        setRecording(null);
        setActive(id as SettingsSectionId);
      }}
      holdEscape={recording !== null}
    >
      <SectionPane
        key={active}
        id={active}
        onClose={onClose}
        recording={recording}
        setRecording={setRecording}
      />
    </SectionedModal>
  );
}
