import { useCallback, useEffect, useRef, useState } from "react";
import { roleContextOf } from "../../core/permissions.ts";
import type { Server } from "../../core/records.ts";
import { useSessionActions, useSessionSlice } from "../../shell/session/SessionProvider.tsx";
import { SectionedModal } from "../frame/SectionedModal.tsx";
import { DeleteServerSection, LeaveServerSection } from "./LeaveDeleteSections.tsx";
import { ServerBansSection } from "./ServerBansSection.tsx";
import { ServerMembersSection } from "./ServerMembersSection.tsx";
import { ServerOverviewSection } from "./ServerOverviewSection.tsx";
import { ServerRolesSection } from "./ServerRolesSection.tsx";
import {
  activeServerSection,
  afterDroppingRoleEdits,
  serverSettingsSections,
  type ServerSectionId,
} from "./server-settings-model.ts";

/** The settings of the server the session asks for; placed once, open while that server is known. */
export function ServerSettings() {
  const actions = useSessionActions();
  const serverId = useSessionSlice("navigation", (s) => s.serverSettingsId);
  const asked = useSessionSlice("navigation", (s) => s.serverSettingsSection);
  const server = useSessionSlice("servers", (s) =>
    serverId ? (s.serverList.find((x) => x.id === serverId) ?? null) : null,
  );
  const user = useSessionSlice("account", (s) => s.user);

  // Left, deleted or removed: the modal closes itself.
  useEffect(() => {
    if (serverId && !server) actions.openServerSettings(null);
  }, [actions, serverId, server]);

  if (!serverId || !server || !user) return null;
  return <OpenServerSettings key={serverId} server={server} myId={user.id} asked={asked} />;
}

function OpenServerSettings({ server, myId, asked }: { server: Server; myId: string; asked: string | null }) {
  const actions = useSessionActions();
  const mine = roleContextOf(server, myId);
  const sections = serverSettingsSections(mine);
  const [chosen, setChosen] = useState<string>(() => activeServerSection(sections, asked));
  const [askedSeen, setAskedSeen] = useState(asked);
  if (askedSeen !== asked) {
    setAskedSeen(asked);
    setChosen(activeServerSection(sections, asked));
  }
  const active: ServerSectionId = activeServerSection(sections, chosen);
  // Closing or moving to another section drops a role's edits that were not saved: the user is asked first.
  const unsavedRole = useRef<string | null>(null);
  const reportUnsaved = useCallback((name: string | null) => void (unsavedRole.current = name), []);
  const leave = (then: () => void) => afterDroppingRoleEdits(unsavedRole.current, then);
  const close = () => leave(() => actions.openServerSettings(null));

  return (
    <SectionedModal
      open
      onClose={close}
      title={server.name}
      sections={sections}
      active={active}
      onSelect={(id) => {
        if (id !== active) leave(() => setChosen(id));
      }}
    >
      <div key={active}>
        {active === "overview" && <ServerOverviewSection server={server} mine={mine} />}
        {active === "roles" && <ServerRolesSection server={server} mine={mine} onUnsaved={reportUnsaved} />}
        {active === "members" && <ServerMembersSection server={server} mine={mine} myId={myId} />}
        {active === "bans" && <ServerBansSection server={server} />}
        {active === "delete" && <DeleteServerSection server={server} />}
        {active === "leave" && <LeaveServerSection server={server} />}
      </div>
    </SectionedModal>
  );
}
