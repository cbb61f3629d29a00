import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import type { Hub } from "../gateway/hub.ts";
import { HttpError, invalidRequest, notFound } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import { BlockRequest, FriendRequest, type FriendLists } from "../schemas.ts";
import type { Blocks } from "../store/blocks.ts";
import type { Friends } from "../store/friends.ts";
import type { Users } from "../store/users.ts";

export interface FriendRoutesPorts extends AuthenticatePorts {
  users: Users;
  friends: Friends;
  blocks: Blocks;
  hub: Hub;
}

export function addFriendRoutes(router: Router, ctx: FriendRoutesPorts): void {
  /** Both people get their own lists on every device; the caller's lists are the answer. */
  const changed = (userId: string, otherId: string): { json: FriendLists } => {
    ctx.hub.sendToUser(otherId, { t: "friends:update", d: ctx.friends.listsOf(otherId) });
    const mine = ctx.friends.listsOf(userId);
    ctx.hub.sendToUser(userId, { t: "friends:update", d: mine });
    return { json: mine };
  };

  router.post("/friends/request", async (req) => {
    const { account } = authenticate(ctx, req);
    const body = await req.body(FriendRequest);
    let target;
    if (body.userId !== undefined) target = ctx.users.byId(body.userId);
    else if (body.name !== undefined)
      target = ctx.users.byUsername(body.name.replace(/^@/, "").toLowerCase());
    else throw invalidRequest("Diga para quem é o pedido.");
    if (!target) throw notFound("Ninguém com esse nome de usuário.");
    if (target.id === account.id)
      throw new HttpError(400, "self_request", "Você não pode adicionar você mesmo.");
    const link = ctx.friends.between(account.id, target.id);
    if (link?.accepted === 1) throw new HttpError(409, "already_friends", "Vocês já são amigos.");
    if (link?.requester_id === account.id)
      throw new HttpError(409, "already_requested", "O pedido já foi enviado.");
    // Asking someone who already asked you is saying yes.
    if (link) ctx.friends.accept(link.id);
    else ctx.friends.request(account.id, target.id);
    return changed(account.id, target.id);
  });

  router.post("/friends/:id/accept", (req) => {
    const { account } = authenticate(ctx, req);
    const link = ctx.friends.link(req.params.id!);
    if (!link || link.accepted === 1 || link.addressee_id !== account.id)
      throw notFound("Pedido não encontrado.");
    ctx.friends.accept(link.id);
    return changed(account.id, link.requester_id);
  });

  router.delete("/friends/:id", (req) => {
    const { account } = authenticate(ctx, req);
    const link = ctx.friends.link(req.params.id!);
    if (!link || (link.requester_id !== account.id && link.addressee_id !== account.id))
      throw notFound("Pedido não encontrado.");
    ctx.friends.remove(link.id);
    return changed(account.id, link.requester_id === account.id ? link.addressee_id : link.requester_id);
  });

  router.post("/users/:id/block", async (req) => {
    const { account } = authenticate(ctx, req);
    const { blocked } = await req.body(BlockRequest);
    const targetId = req.params.id!;
    if (targetId === account.id) throw new HttpError(400, "self_block", "Você não pode bloquear você mesmo.");
    if (!ctx.users.byId(targetId)) throw notFound("Usuário não encontrado.");
    ctx.blocks.set(account.id, targetId, blocked);
    return { status: 204 };
  });
}
