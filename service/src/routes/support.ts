import { authenticate } from "../auth/authenticate.ts";
import type { Context } from "../context.ts";
import { HttpError } from "../http/errors.ts";
import type { Router } from "../http/router.ts";

export function addSupportRoutes(router: Router, ctx: Context): void {
  // The page's log export, already redacted by the client; kept for support to read.
  router.post("/logs", async (req) => {
    const { account } = authenticate(ctx, req);
    const text = await req.text();
    if (text.trim() === "") throw new HttpError(400, "empty", "Os logs vieram vazios.");
    ctx.supportLogs.save(account.id, text);
    return { json: { ok: true } };
  });
}
