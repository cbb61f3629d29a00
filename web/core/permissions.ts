// Who may do what in a server. The service enforces the same rules; the client only shows or hides controls by them.
import { BOT_USER_ID, type Member, type Role, type Server } from "./records.ts";

export const Permission = {
  MANAGE_CHANNELS: 1,
  MANAGE_ROLES: 2,
  MODERATE: 4,
  KICK_BAN: 8,
  MANAGE_SERVER: 16,
  ADMIN: 32,
} as const;
export type PermissionBit = (typeof Permission)[keyof typeof Permission];

export const ALL_PERMISSIONS = 63;

export interface PermissionOption {
  bit: PermissionBit;
  label: string;
  hint: string;
}

/** In the order the role editor lists them. */
export const permissionOptions: readonly PermissionOption[] = [
  { bit: Permission.ADMIN, label: "Administrador", hint: "Todas as permissões." },
  { bit: Permission.MANAGE_SERVER, label: "Gerenciar servidor", hint: "Nome, ícone e convites." },
  {
    bit: Permission.MANAGE_ROLES,
    label: "Gerenciar cargos",
    hint: "Criar cargos e atribuir a membros abaixo.",
  },
  {
    bit: Permission.MANAGE_CHANNELS,
    label: "Gerenciar canais",
    hint: "Criar, mover e organizar canais e categorias.",
  },
  { bit: Permission.MODERATE, label: "Moderar voz", hint: "Mover, mutar e desconectar das salas." },
  { bit: Permission.KICK_BAN, label: "Expulsar e banir", hint: "Remover membros do servidor." },
];

/** A user's standing in a server; a lower rank is higher, the owner is -1, a member without roles is Infinity. */
export interface RoleContext {
  isOwner: boolean;
  perms: number;
  rank: number;
}

export function permsAllow(perms: number, bit: number): boolean {
  return (perms & Permission.ADMIN) !== 0 || (perms & bit) !== 0;
}

export function roleContextOf(server: Server, userId: string): RoleContext | null {
  if (server.ownerId === userId) return { isOwner: true, perms: ALL_PERMISSIONS, rank: -1 };
  const member = server.members.find((m) => m.id === userId);
  if (!member) return null;
  let perms = 0;
  let rank = Infinity;
  for (const role of memberRoles(server, member)) {
    perms |= role.permissions;
    rank = Math.min(rank, role.position);
  }
  return { isOwner: false, perms, rank };
}

export function hasPermission(ctx: RoleContext | null | undefined, bit: number): boolean {
  if (!ctx) return false;
  return ctx.isOwner || permsAllow(ctx.perms, bit);
}

export function outranks(
  actor: RoleContext | null | undefined,
  target: RoleContext | null | undefined,
): boolean {
  if (!actor || !target || target.isOwner) return false;
  if (actor.isOwner) return true;
  return actor.rank < target.rank;
}

/** Whether one user may act on another in a server: never on oneself or the built-in bot, else by rank. */
export function canActOn(server: Server, actorId: string, targetId: string): boolean {
  if (targetId === actorId || targetId === BOT_USER_ID) return false;
  return outranks(roleContextOf(server, actorId), roleContextOf(server, targetId));
}

export function sortedRoles(server: Server): Role[] {
  return [...server.roles].sort((a, b) => a.position - b.position);
}

/** The permission bits the actor may put into a role or hand out: every bit for the owner and administrators. */
export function grantablePermissions(actor: RoleContext | null | undefined): number {
  if (!actor) return 0;
  return actor.isOwner || (actor.perms & Permission.ADMIN) !== 0
    ? ALL_PERMISSIONS
    : actor.perms & ALL_PERMISSIONS;
}

/** Whether every bit of `permissions` is one the actor holds: nobody hands out more than they have. */
export function mayGrant(actor: RoleContext | null | undefined, permissions: number): boolean {
  return (permissions & ~grantablePermissions(actor)) === 0;
}

/** Whether the role sits within the actor's reach: below its rank, or anywhere for the owner. */
export function roleBelow(actor: RoleContext, role: Role): boolean {
  return actor.isOwner || role.position > actor.rank;
}

/** Whether the actor may change, move, delete, give or take the role: in reach and granting nothing it lacks. */
export function roleEditable(actor: RoleContext | null | undefined, role: Role): boolean {
  if (!actor || !hasPermission(actor, Permission.MANAGE_ROLES)) return false;
  return roleBelow(actor, role) && mayGrant(actor, role.permissions);
}

/** The roles the actor may give or take, by ascending position. */
export function assignableRoles(server: Server, actor: RoleContext | null | undefined): Role[] {
  return sortedRoles(server).filter((role) => roleEditable(actor, role));
}

/** Role ids that name no role of the server are skipped. */
export function memberRoles(server: Server, member: Pick<Member, "roleIds">): Role[] {
  const held = new Set(member.roleIds);
  return sortedRoles(server).filter((role) => held.has(role.id));
}

const HEX_COLOUR = /^#[0-9a-fA-F]{6}$/;

/** A role colour reaches styles only as "#rrggbb"; anything else counts as no colour. */
export const safeRoleColor = (color: string | null | undefined): string | null =>
  color && HEX_COLOUR.test(color) ? color : null;

export function memberColor(server: Server, member: Pick<Member, "roleIds">): string | null {
  return memberRoles(server, member).find((role) => safeRoleColor(role.color))?.color ?? null;
}

export function hoistedRoleOf(server: Server, member: Pick<Member, "roleIds">): Role | null {
  return memberRoles(server, member).find((role) => role.hoist) ?? null;
}
