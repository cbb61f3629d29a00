import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { memberServer, type AccessPorts } from "../community/access.ts";
import type { Hub } from "../gateway/hub.ts";
import { notFound } from "../http/errors.ts";
import type { ApiRequest, Router } from "../http/router.ts";
import { AddQuestRequest, UpdateQuestRequest, type QuestList } from "../schemas.ts";
import type { Quests } from "../store/quests.ts";

export interface QuestRoutesPorts extends AccessPorts, AuthenticatePorts {
  quests: Quests;
  hub: Hub;
}

/** Everybody in a server reads and changes its list; every change reaches every member's devices. */
export function addQuestRoutes(router: Router, ctx: QuestRoutesPorts): void {
  const member = (req: ApiRequest, serverId: string | undefined) => {
    const { account } = authenticate(ctx, req);
    return { account, server: memberServer(ctx, serverId, account.id) };
  };
  const changed = (serverId: string, memberIds: string[]): { json: QuestList } => {
    const quests = ctx.quests.listOf(serverId);
    ctx.hub.sendToUsers(memberIds, { t: "quests:update", d: { serverId, quests } });
    return { json: { quests } };
  };
  const questServer = (req: ApiRequest) => {
    const serverId = ctx.quests.serverOf(req.params.id!);
    if (serverId === undefined) throw notFound("Missão não encontrada.");
    return member(req, serverId);
  };
  const ids = (server: { members: { id: string }[] }) => server.members.map((m) => m.id);

  router.get("/servers/:id/quests", (req) => {
    const { server } = member(req, req.params.id);
    return { json: { quests: ctx.quests.listOf(server.id) } };
  });

  router.post("/servers/:id/quests", async (req) => {
    const { account, server } = member(req, req.params.id);
    const { title } = await req.body(AddQuestRequest);
    ctx.quests.add(server.id, title, account.id);
    return changed(server.id, ids(server));
  });

  router.patch("/quests/:id", async (req) => {
    const { account, server } = questServer(req);
    const change = await req.body(UpdateQuestRequest);
    ctx.quests.update(req.params.id!, change, account.name);
    return changed(server.id, ids(server));
  });

  router.delete("/quests/:id", (req) => {
    const { server } = questServer(req);
    ctx.quests.remove(req.params.id!);
    return changed(server.id, ids(server));
  });

  router.delete("/servers/:id/quests/done", (req) => {
    const { server } = member(req, req.params.id);
    ctx.quests.clearDone(server.id);
    return changed(server.id, ids(server));
  });
}
