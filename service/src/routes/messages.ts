import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { deleteMessage, editMessage, pinMessage, type ChatPorts } from "../chat.ts";
import { conversationFor, type ConversationPorts } from "../conversations.ts";
import { notFound } from "../http/errors.ts";
import { parseWith, type Router } from "../http/router.ts";
import { EditMessageRequest, MessageHistoryQuery, PinRequest } from "../schemas.ts";
import type { Messages } from "../store/messages.ts";

export interface MessageRoutesPorts extends AuthenticatePorts, ChatPorts, ConversationPorts {
  messages: Messages;
}

export function addMessageRoutes(router: Router, ctx: MessageRoutesPorts): void {
  const readable = (channelId: string, userId: string) => {
    if (!conversationFor(ctx, channelId, userId)) throw notFound("Conversa não encontrada.");
  };

  router.get("/channels/:id/messages", (req) => {
    const { account } = authenticate(ctx, req);
    readable(req.params.id!, account.id);
    const query = parseWith(MessageHistoryQuery, Object.fromEntries(req.url.searchParams));
    const page = ctx.messages.page(req.params.id!, query.limit, query.before);
    if (!page) throw notFound("Mensagem não encontrada.");
    return { json: page };
  });

  router.get("/channels/:id/pins", (req) => {
    const { account } = authenticate(ctx, req);
    readable(req.params.id!, account.id);
    return { json: { messages: ctx.messages.pins(req.params.id!) } };
  });

  router.patch("/messages/:id", async (req) => {
    const { account } = authenticate(ctx, req);
    const body = await req.body(EditMessageRequest);
    return { json: editMessage(ctx, account.id, req.params.id!, body.content) };
  });

  router.delete("/messages/:id", (req) => {
    const { account } = authenticate(ctx, req);
    deleteMessage(ctx, account.id, req.params.id!);
    return { status: 204 };
  });

  router.patch("/messages/:id/pin", async (req) => {
    const { account } = authenticate(ctx, req);
    const body = await req.body(PinRequest);
    return { json: pinMessage(ctx, account.id, req.params.id!, body.pinned) };
  });
}
