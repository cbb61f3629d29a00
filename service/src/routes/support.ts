import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { HttpError } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import type { SupportLogs } from "../store/support-logs.ts";

export interface SupportRoutesPorts extends AuthenticatePorts {
  supportLogs: SupportLogs;
}

export function addSupportRoutes(router: Router, ctx: SupportRoutesPorts): void {
  // The page's log export, already redacted by the client; kept for support to read.
  router.post("/logs", async (req) => {
    const { account } = authenticate(ctx, req);
    const text = await req.text();
    if (text.trim() === "") throw new HttpError(400, "empty", "Os logs vieram vazios.");
    ctx.supportLogs.save(account.id, text);
    return { json: { ok: true } };
  });
}
