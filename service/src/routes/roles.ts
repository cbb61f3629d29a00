import { authenticate } from "../auth/authenticate.ts";
import { announceServer, memberServer, requirePermission } from "../community/access.ts";
import type { Context } from "../context.ts";
import { forbidden, notFound } from "../http/errors.ts";
import type { ApiRequest, Router } from "../http/router.ts";
import {
  assignableRoles,
  hasPermission,
  MoveCategoryRequest,
  Permission,
  RoleInput,
  roleContextOf,
  SetMemberRolesRequest,
  UpdateRoleRequest,
  type Role,
  type RoleContext,
  type Server,
} from "../schemas.ts";

// A role moves with the same body as a category: a direction.
const MoveRoleRequest = MoveCategoryRequest;

const carriesAdmin = (permissions: number) => (permissions & Permission.ADMIN) !== 0;

/**
 * Roles are managed with the roles permission; a role can be changed by the owner or when it sits below the
 * editor's rank; only holders of the administrator bit may give, take or change roles carrying it.
 */
export function addRoleRoutes(router: Router, ctx: Context): void {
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
    if (!editable(actor, role)) throw forbidden();
    return { server, actor, role };
  };

  router.post("/servers/:id/roles", async (req) => {
    const { server, actor } = manager(req, req.params.id);
    const input = await req.body(RoleInput);
    const permissions = input.permissions ?? 0;
    if (carriesAdmin(permissions) && !hasPermission(actor, Permission.ADMIN)) throw forbidden();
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
    if (
      carriesAdmin(permissions) !== carriesAdmin(role.permissions) &&
      !hasPermission(actor, Permission.ADMIN)
    )
      throw forbidden();
    ctx.roles.update(role.id, {
      name: change.name ?? role.name,
      color: change.color === undefined ? role.color : change.color,
      permissions,
      hoist: change.hoist ?? role.hoist,
    });
    return { json: announceServer(ctx, server.id) };
  });

  router.delete("/roles/:id", (req) => {
    const { server, actor, role } = editableRole(req);
    if (carriesAdmin(role.permissions) && !hasPermission(actor, Permission.ADMIN)) throw forbidden();
    ctx.roles.remove(server.id, role.id);
    return { json: announceServer(ctx, server.id) };
  });

  router.post("/roles/:id/move", async (req) => {
    const { direction } = await req.body(MoveRoleRequest);
    const { server, actor, role } = editableRole(req);
    const sorted = [...server.roles].sort((a, b) => a.position - b.position);
    const neighbour = sorted[sorted.indexOf(role) + (direction === "up" ? -1 : 1)];
    // Moving up swaps with the role above, which must be within reach too.
    if (neighbour && !editable(actor, neighbour)) throw forbidden();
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
    const reachable = new Set(assignableRoles(server, actor).map((r) => r.id));
    const touched = [...known].filter((id) => held.has(id) !== wanted.has(id));
    if (touched.some((id) => !reachable.has(id))) throw forbidden();
    ctx.roles.setMemberRoles(server.id, member.id, [...wanted]);
    return { json: announceServer(ctx, server.id) };
  });
}

function editable(actor: RoleContext, role: Role): boolean {
  return actor.isOwner || role.position > actor.rank;
}
