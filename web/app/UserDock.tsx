import { Avatar } from "../shell/avatar/Avatar.tsx";
import { useSessionSlice } from "../shell/session/SessionProvider.tsx";
import { SettingsButton } from "../settings/SettingsHost.tsx";

/** The foot of the navigation column: who is signed in, and the way into the settings. */
export function UserDock() {
  const user = useSessionSlice("account", (s) => s.user);
  if (!user) return null;
  return (
    <div className="m2-dock shrink-0 p-2">
      <div className="m2-user-strip flex h-12 items-center gap-2 rounded-xl px-2">
        <Avatar name={user.name} image={user.image} size={28} />
        <span className="min-w-0 flex-1 truncate text-[13px] font-medium text-text-1">{user.name}</span>
        <SettingsButton />
      </div>
    </div>
  );
}
