import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { announceServer, memberServer, requirePermission, type AccessPorts } from "../community/access.ts";
import { forbidden, HttpError, notFound } from "../http/errors.ts";
import type { ApiRequest, Router } from "../http/router.ts";
import {
  mayGrant,
  MoveCategoryRequest,
  Permission,
  RoleInput,
  roleBelow,
  roleContextOf,
  SetMemberRolesRequest,
  UpdateRoleRequest,
  type Role,
  type RoleContext,
  type Server,
} from "../schemas.ts";
import type { Roles } from "../store/roles.ts";

export interface RoleRoutesPorts extends AccessPorts, AuthenticatePorts {
  roles: Roles;
}

// A role moves with the same body as a category: a direction.
const MoveRoleRequest = MoveCategoryRequest;

const grantRefused = () =>
  new HttpError(
    403,
    "permission_not_held",
    "Você só pode criar, editar ou dar cargos com permissões que você também tem.",
  );

/**
 * Roles are managed with the roles permission; a role can be changed by the owner or when it sits below the
 * editor's rank. Nobody but the owner and administrators creates, changes, gives or takes a role carrying a
 * permission they do not hold themselves.
 */
export function addRoleRoutes(router: Router, ctx: RoleRoutesPorts): void {
  const manager = (req: ApiRequest, serverId: string | undefined): { server: Server; actor: RoleContext } => {
    const { account } = authenticate(ctx, req);
    const server = memberServer(ctx, serverId, account.id);
    requirePermission(server, account.id, Permission.MANAGE_ROLES);
    return { server, actor: roleContextOf(server, account.id)! };
  };
  const editableRole = (req: ApiRequest) => {
    const roleId = req.params.id!;
    const { server, actor } = manager(req, ctx.roles.serverOf(roleId));
    const role = server.roles.find((r) => r.id === roleId);
    if (!role) throw notFound("Cargo não encontrado.");
    within(actor, role);
    return { server, actor, role };
  };

  router.post("/servers/:id/roles", async (req) => {
    const { server, actor } = manager(req, req.params.id);
    const input = await req.body(RoleInput);
    const permissions = input.permissions ?? 0;
    if (!mayGrant(actor, permissions)) throw grantRefused();
    ctx.roles.create(server.id, {
      name: input.name,
      color: input.color ?? null,
      permissions,
      hoist: input.hoist ?? false,
    });
    return { json: announceServer(ctx, server.id) };
  });

  router.patch("/roles/:id", async (req) => {
    const change = await req.body(UpdateRoleRequest);
    const { server, actor, role } = editableRole(req);
    const permissions = change.permissions ?? role.permissions;
    if (!mayGrant(actor, permissions)) throw grantRefused();
    ctx.roles.update(role.id, {
      name: change.name ?? role.name,
      color: change.color === undefined ? role.color : change.color,
      permissions,
      hoist: change.hoist ?? role.hoist,
    });
    return { json: announceServer(ctx, server.id) };
  });

  router.delete("/roles/:id", (req) => {
    const { server, role } = editableRole(req);
    ctx.roles.remove(server.id, role.id);
    return { json: announceServer(ctx, server.id) };
  });

  router.post("/roles/:id/move", async (req) => {
    const { direction } = await req.body(MoveRoleRequest);
    const { server, actor, role } = editableRole(req);
    const sorted = [...server.roles].sort((a, b) => a.position - b.position);
    const neighbour = sorted[sorted.indexOf(role) + (direction === "up" ? -1 : 1)];
    // Moving up swaps with the role above, which must be within reach too.
    if (neighbour) within(actor, neighbour);
    ctx.roles.move(server.id, role.id, direction);
    return { json: announceServer(ctx, server.id) };
  });

  router.put("/servers/:id/members/:userId/roles", async (req) => {
    const { roleIds } = await req.body(SetMemberRolesRequest);
    const { server, actor } = manager(req, req.params.id);
    const member = server.members.find((m) => m.id === req.params.userId);
    if (!member) throw notFound("Membro não encontrado.");
    const known = new Set(server.roles.map((r) => r.id));
    const wanted = new Set(roleIds);
    if ([...wanted].some((id) => !known.has(id))) throw notFound("Cargo não encontrado.");
    const held = new Set(member.roleIds.filter((id) => known.has(id)));
    for (const role of server.roles) if (held.has(role.id) !== wanted.has(role.id)) within(actor, role);
    ctx.roles.setMemberRoles(server.id, member.id, [...wanted]);
    return { json: announceServer(ctx, server.id) };
  });
}

/** Refuses a role out of the actor's reach, or one carrying a permission the actor lacks. */
function within(actor: RoleContext, role: Role): void {
  if (!roleBelow(actor, role)) throw forbidden();
  if (!mayGrant(actor, role.permissions)) throw grantRefused();
}
