// The user's own card above the panel: status, the way to the profile editor, the id, and other accounts.
import { Check, ChevronRight } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { pictureUrl } from "../../core/addresses.ts";
import { ignoreFailure } from "../../core/failures.ts";
import { memberColor, memberRoles } from "../../core/permissions.ts";
import type { MyStatus, User } from "../../core/records.ts";
import type { SavedAccount } from "../../core/session/accounts.ts";
import { Avatar } from "../../shell/avatar/Avatar.tsx";
import { useSession } from "../../shell/session/SessionProvider.tsx";
import { RoleChip } from "../../shell/ui/RoleChip.tsx";
import { systemName } from "../../shell/platform/os.ts";
import { platform } from "../../shell/platform/platform.ts";
import { statusChoices } from "./panel-model.ts";
import { Popover } from "./ShareDialogs.tsx";
import { pressedOnToggle } from "./usePopoverClose.ts";

export const COPIED_MS = 1_200;

const onProfileButton = pressedOnToggle("profile");

export const presenceOf = (status: MyStatus) => (status === "invisible" ? "offline" : status);

const DOT: Record<MyStatus, string> = {
  online: "bg-accent",
  dnd: "bg-danger",
  invisible: "bg-text-3",
};

export function ProfilePopover({
  user,
  accounts,
  onEditProfile,
  onClose,
}: {
  user: User;
  accounts: SavedAccount[];
  onEditProfile(): void;
  onClose(): void;
}) {
  const session = useSession();
  const [statusMenu, setStatusMenu] = useState(false);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (copiedTimer.current && clearTimeout(copiedTimer.current)), []);

  const server = session.activeServerId ? session.getServer(session.activeServerId) : null;
  const member = server?.members.find((m) => m.id === user.id);
  const colour = server && member ? memberColor(server, member) : null;
  const roles = server && member ? memberRoles(server, member) : [];
  const choices = statusChoices(systemName(platform.os));
  const current = choices.find((c) => c.status === session.myStatus) ?? choices[0]!;
  const others = accounts.filter((a) => a.userId !== user.id);

  const copyId = () => {
    void navigator.clipboard
      ?.writeText(user.id)
      .catch(ignoreFailure("the id is shown as copied either way; the clipboard may be closed to the page"));
    setCopied(true);
    if (copiedTimer.current) clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  const row =
    "m2-press flex w-full items-center gap-2 rounded-[var(--radius-md)] px-2 py-1.5 text-left text-[13px] hover:bg-surface-2";
  return (
    <Popover label="Meu perfil" onClose={onClose} ignore={onProfileButton} className="overflow-hidden p-0">
      <div className="h-12" style={{ background: colour ? `${colour}33` : "var(--color-surface-2)" }} />
      <div className="-mt-6 px-3">
        <Avatar
          name={user.name}
          image={pictureUrl(user.image)}
          size={52}
          status={presenceOf(session.myStatus)}
        />
        <div
          className="mt-1 truncate text-[15px] font-semibold"
          style={colour ? { color: colour } : undefined}
        >
          {user.name}
        </div>
        {roles.length > 0 && (
          <div className="mt-1 flex flex-wrap gap-1">
            {roles.map((role) => (
              <RoleChip key={role.id} role={role} />
            ))}
          </div>
        )}
      </div>
      <div className="flex flex-col gap-0.5 p-2">
        <button type="button" className={row} onClick={onEditProfile}>
          Editar perfil
        </button>
        <button
          type="button"
          className={row}
          aria-expanded={statusMenu}
          onClick={() => setStatusMenu((o) => !o)}
        >
          <span className={`size-2.5 rounded-full ${DOT[current.status]}`} aria-hidden />
          <span className="flex-1">{current.label}</span>
          <ChevronRight size={14} aria-hidden />
        </button>
        {statusMenu && (
          <div role="menu" className="ml-3 flex flex-col gap-0.5">
            {choices.map((choice) => (
              <button
                key={choice.status}
                type="button"
                role="menuitem"
                className={row}
                onClick={() => {
                  session.setMyStatus(choice.status);
                  setStatusMenu(false);
                  onClose();
                }}
              >
                <span className={`size-2.5 rounded-full ${DOT[choice.status]}`} aria-hidden />
                <span className="flex flex-1 flex-col">
                  <span>{choice.label}</span>
                  <span className="text-[11px] text-text-3">{choice.hint}</span>
                </span>
                {choice.status === current.status && <Check size={14} aria-hidden />}
              </button>
            ))}
          </div>
        )}
        <button type="button" className={row} onClick={copyId}>
          {copied ? "ID copiado ✓" : "Copiar meu ID"}
        </button>
        <div className="my-1 h-px bg-line" />
        {others.length > 0 && (
          <>
            <div className="px-2 pt-1 text-[11px] font-semibold tracking-wide text-text-3 uppercase">
              Trocar de conta
            </div>
            {others.map((account) => (
              <button
                key={account.userId}
                type="button"
                className={row}
                onClick={() => {
                  onClose();
                  session.switchAccount(account);
                }}
              >
                <Avatar name={account.name} image={pictureUrl(account.image)} size={24} />
                <span className="truncate">
                  {account.name}
                  {account.username ? ` @${account.username}` : ""}
                </span>
              </button>
            ))}
          </>
        )}
        <button type="button" className={row} onClick={() => session.addAnotherAccount()}>
          Entrar em outra conta
        </button>
      </div>
    </Popover>
  );
}
