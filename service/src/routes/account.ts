import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { isStaff, type StaffPorts } from "../auth/staff.ts";
import { ensureBotConversation, type BotPorts } from "../bot/bot.ts";
import type { Router } from "../http/router.ts";
import { checkUsername, GLOBAL_CHAT_ID, GlobalChatRequest, type Access, type Bootstrap } from "../schemas.ts";
import type { Dms } from "../store/dms.ts";
import type { Friends } from "../store/friends.ts";
import type { GlobalChat } from "../store/global-chat.ts";
import type { ReadStates } from "../store/read-states.ts";
import type { Servers } from "../store/servers.ts";
import { userRecord, type Users } from "../store/users.ts";

export interface AccountRoutesPorts extends AuthenticatePorts, BotPorts, StaffPorts {
  users: Users;
  servers: Servers;
  friends: Friends;
  reads: ReadStates;
  dms: Dms;
  globalChat: GlobalChat;
}

export function addAccountRoutes(router: Router, ctx: AccountRoutesPorts): void {
  router.get("/me/access", (req) => {
    const { account } = authenticate(ctx, req);
    // A local service has no gated features beyond what exists here.
    const access: Access = {
      user: userRecord(account),
      admin: isStaff(ctx, account),
      perms: [],
      nativeShare: true,
      game: true,
    };
    return { json: access };
  });

  router.get("/bootstrap", (req) => {
    const { account } = authenticate(ctx, req);
    ensureBotConversation(ctx, account);
    const bootstrap: Bootstrap = {
      user: userRecord(account),
      servers: ctx.servers.recordsOf(account.id),
      dms: ctx.dms.recordsOf(account.id),
      friends: ctx.friends.listsOf(account.id),
    };
    return { json: bootstrap };
  });

  router.post("/me/global-chat", async (req) => {
    const { account } = authenticate(ctx, req);
    const { join } = await req.body(GlobalChatRequest);
    ctx.globalChat.setJoined(account.id, join);
    // Someone who left owes the conversation nothing.
    if (!join) ctx.reads.markRead(account.id, GLOBAL_CHAT_ID);
    return { json: { globalChat: join } };
  });

  // Asked by the sign-up screen before any account exists, so it needs no token.
  router.get("/username/available", (req) => {
    const name = (req.url.searchParams.get("u") ?? "").trim();
    const check = checkUsername(name);
    if (!check.ok)
      return {
        json: {
          available: false,
          reason: check.reason,
          message: check.message,
        },
      };
    if (ctx.users.usernameTaken(name)) {
      return {
        json: {
          available: false,
          reason: "ocupado",
          message: "Esse nome já está em uso.",
        },
      };
    }
    return { json: { available: true } };
  });
}
