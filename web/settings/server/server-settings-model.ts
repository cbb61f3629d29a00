// The rules behind the server settings: which sections show, who edits which role, and the gates of the forms.
import {
  Permission,
  hasPermission,
  outranks,
  roleBelow,
  roleContextOf,
  roleEditable,
  sortedRoles,
  type RoleContext,
} from "../../core/permissions.ts";
import { BOT_USER_ID, type Member, type Role, type Server } from "../../core/records.ts";
import {
  BanIcon,
  DeleteIcon,
  LayoutPanelTopIcon,
  LogoutIcon,
  ShieldCheckIcon,
  UsersIcon,
} from "../../shell/icons/icons.tsx";
import { confirmDialog } from "../../shell/dialogs/dialog-queue.ts";
import type { SectionDef } from "../frame/section-search.ts";

export type ServerSectionId = "overview" | "roles" | "members" | "bans" | "delete" | "leave";

export interface ServerSectionDef extends SectionDef {
  id: ServerSectionId;
}

/** The navigation for a user standing as `mine` in the server; `mine` null means not a member any more. */
export function serverSettingsSections(mine: RoleContext | null): ServerSectionDef[] {
  const sections: ServerSectionDef[] = [
    {
      id: "overview",
      label: "Visão geral",
      icon: LayoutPanelTopIcon,
      keywords: ["nome", "ícone", "convite", "link"],
    },
    {
      id: "roles",
      label: "Cargos",
      group: "Pessoas",
      icon: ShieldCheckIcon,
      keywords: ["permissões", "cor", "hierarquia"],
    },
    {
      id: "members",
      label: "Membros",
      group: "Pessoas",
      icon: UsersIcon,
      keywords: ["expulsar", "banir", "cargo"],
    },
  ];
  if (hasPermission(mine, Permission.KICK_BAN))
    sections.push({ id: "bans", label: "Banidos", group: "Pessoas", icon: BanIcon, keywords: ["desbanir"] });
  if (mine?.isOwner)
    sections.push({ id: "delete", label: "Excluir servidor", group: "", icon: DeleteIcon, danger: true });
  else sections.push({ id: "leave", label: "Sair do servidor", group: "", icon: LogoutIcon, danger: true });
  return sections;
}

/** The section to show: the one asked for when the user may see it, else the overview. */
export function activeServerSection(
  sections: readonly ServerSectionDef[],
  asked: string | null,
): ServerSectionId {
  return sections.find((s) => s.id === asked)?.id ?? "overview";
}

export const roleColorPalette = [
  "#c6d370",
  "#e0766f",
  "#7fb3d5",
  "#b58fd9",
  "#f0b072",
  "#6fcf97",
  "#e28ab0",
  "#d9c36f",
  "#5fb0a8",
  "#9aa5b1",
] as const;

export interface RoleDraft {
  name: string;
  color: string | null;
  hoist: boolean;
  permissions: number;
}

export const draftOf = (role: Role): RoleDraft => ({
  name: role.name,
  color: role.color,
  hoist: role.hoist,
  permissions: role.permissions,
});

export const isDirty = (draft: RoleDraft, role: Role): boolean =>
  draft.name !== role.name ||
  draft.color !== role.color ||
  draft.hoist !== role.hoist ||
  draft.permissions !== role.permissions;

/**
 * Runs `then` once edits of a role that were not saved may be dropped: at once when there are none, else after the
 * user said to drop them.
 */
export function afterDroppingRoleEdits(roleName: string | null, then: () => void): void {
  if (roleName === null) return then();
  void confirmDialog({
    title: "Descartar alterações?",
    message: `As alterações do cargo “${roleName}” ainda não foram salvas.`,
    confirmLabel: "Descartar",
    cancelLabel: "Continuar editando",
    danger: true,
  }).then((answer) => answer === true && then());
}

/** Why a role the user sees is read-only; none when it is not. */
export function readOnlyLine(mine: RoleContext | null, role: Role): string | null {
  if (roleEditable(mine, role)) return null;
  if (mine && hasPermission(mine, Permission.MANAGE_ROLES) && roleBelow(mine, role))
    return "Esse cargo tem permissões que você não tem — só leitura.";
  return "Esse cargo está no seu nível ou acima — só leitura.";
}

export interface PermissionState {
  implied: boolean;
  disabled: boolean;
  checked: boolean;
}

/** How one permission's box shows in the editor for the working copy; `grantable` holds the bits the user may give. */
export function permissionState(
  bit: number,
  draft: RoleDraft,
  editable: boolean,
  grantable: number,
): PermissionState {
  const implied = bit !== Permission.ADMIN && (draft.permissions & Permission.ADMIN) !== 0;
  return {
    implied,
    disabled: !editable || implied || (grantable & bit) === 0,
    checked: implied || (draft.permissions & bit) !== 0,
  };
}

/** The change a save sends: an emptied name keeps the role's present one. */
export function roleSaveOf(draft: RoleDraft, role: Role): RoleDraft {
  const name = draft.name.trim();
  return {
    name: name === "" ? role.name : name,
    color: draft.color,
    hoist: draft.hoist,
    permissions: draft.permissions,
  };
}

/** Up is offered when the role is not first and the role above it may be edited too. */
export function moveGates(
  roles: readonly Role[],
  roleId: string,
  mine: RoleContext | null,
): { canMoveUp: boolean; canMoveDown: boolean } {
  const index = roles.findIndex((r) => r.id === roleId);
  const above = index > 0 ? roles[index - 1] : undefined;
  return {
    canMoveUp: !!above && roleEditable(mine, above),
    canMoveDown: index >= 0 && index < roles.length - 1,
  };
}

/** The selection after the role list changed: a role new to the list wins, a vanished one falls back to the first. */
export function nextSelection(
  previousIds: readonly string[],
  roles: readonly Role[],
  selected: string | null,
): string | null {
  const known = new Set(previousIds);
  const added = roles.find((r) => !known.has(r.id));
  if (added && previousIds.length > 0) return added.id;
  if (selected && roles.some((r) => r.id === selected)) return selected;
  return roles[0]?.id ?? null;
}

export const membersHint = (count: number): string => `${count} ${count === 1 ? "membro" : "membros"}.`;

/** Members kept by the search, the owner first, then by name the Brazilian way. */
export function shownMembers(server: Server, query: string): Member[] {
  const q = query.trim().toLowerCase();
  const compare = new Intl.Collator("pt-BR").compare;
  return server.members
    .filter((m) => m.name.toLowerCase().includes(q))
    .sort((a, b) => {
      if (a.id === server.ownerId) return -1;
      if (b.id === server.ownerId) return 1;
      return compare(a.name, b.name);
    });
}

/** Whether the user may kick or ban this member: never oneself, never the built-in bot, only below the user. */
export function mayModerate(server: Server, mine: RoleContext | null, myId: string, member: Member): boolean {
  if (member.id === myId || member.id === BOT_USER_ID) return false;
  return hasPermission(mine, Permission.KICK_BAN) && outranks(mine, roleContextOf(server, member.id));
}

export const deleteAllowed = (typed: string, serverName: string): boolean =>
  typed.trim() === serverName.trim();

export { roleEditable, sortedRoles };
