import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { HttpError, notFound } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import { OpenDmRequest } from "../schemas.ts";
import type { Dms } from "../store/dms.ts";
import type { Users } from "../store/users.ts";

export interface DmRoutesPorts extends AuthenticatePorts {
  users: Users;
  dms: Dms;
}

export function addDmRoutes(router: Router, ctx: DmRoutesPorts): void {
  router.post("/dms", async (req) => {
    const { account } = authenticate(ctx, req);
    const { userId } = await req.body(OpenDmRequest);
    if (userId === account.id)
      throw new HttpError(400, "invalid_request", "Não dá pra abrir conversa com você mesmo.");
    if (!ctx.users.byId(userId)) throw notFound("Usuário não encontrado.");
    const channelId = ctx.dms.open(account.id, userId);
    return { json: ctx.dms.recordFor(channelId, account.id) };
  });
}
