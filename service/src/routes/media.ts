import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { conversationFor, type ConversationPorts } from "../conversations.ts";
import { notFound } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import { proxiedImage, receiveAttachment, serveFile, type MediaFilePorts } from "../media/files.ts";

export type MediaRoutesPorts = AuthenticatePorts & ConversationPorts & MediaFilePorts;

export function addMediaRoutes(router: Router, ctx: MediaRoutesPorts): void {
  router.post("/channels/:id/attachments", async (req) => {
    const { account } = authenticate(ctx, req);
    if (!conversationFor(ctx, req.params.id!, account.id)) throw notFound("Conversa não encontrada.");
    return { json: { url: await receiveAttachment(ctx, req, account.id) } };
  });

  // Stored files are read by image elements and downloads, which carry no token: their random ids are the key.
  router.get("/media/:id/:name", (req) => serveFile(ctx, req.params.id!, req.params.name!));
  router.get("/attachments/:id/:name", (req) => serveFile(ctx, req.params.id!, req.params.name!));
  router.get("/media/proxy", (req) => proxiedImage(ctx, req.url.searchParams.get("u") ?? ""));
}
