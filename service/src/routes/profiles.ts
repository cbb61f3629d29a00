import { z } from "zod";
import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { announceServersOf, type AccessPorts } from "../community/access.ts";
import { HttpError, notFound } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import { receiveImage, type MediaFilePorts } from "../media/files.ts";
import {
  BOT_USER_ID,
  BOT_USER_IMAGE,
  BOT_USER_NAME,
  checkDisplayName,
  checkUsername,
  UpdateProfileRequest,
  type Profile,
  type User,
} from "../schemas.ts";
import type { Profiles } from "../store/profiles.ts";
import { userRecord, type Users } from "../store/users.ts";

export interface ProfileRoutesPorts extends AccessPorts, AuthenticatePorts, MediaFilePorts {
  users: Users;
  profiles: Profiles;
}

/** What the account settings send to change the display name or the user name, one at a time. */
const UpdateMeBody = z.union([z.object({ displayName: z.string() }), z.object({ username: z.string() })]);

const USERNAME_CHANGE_INTERVAL_MS = 7 * 24 * 60 * 60 * 1000;
const DAY_MS = 24 * 60 * 60 * 1000;

/** Why the user name cannot change yet, or null when it can: one change every 7 days. */
export function usernameChangeWait(lastChange: number | null, now: number): string | null {
  if (lastChange === null) return null;
  const left = lastChange + USERNAME_CHANGE_INTERVAL_MS - now;
  if (left <= 0) return null;
  const days = Math.ceil(left / DAY_MS);
  return `Você já trocou o nome de usuário nos últimos 7 dias. Dá pra trocar de novo em ${days} ${days === 1 ? "dia" : "dias"}.`;
}

export function addProfileRoutes(router: Router, ctx: ProfileRoutesPorts): void {
  const profileOf = (user: User): Profile => ({ user, badges: [], ...ctx.profiles.of(user.id) });

  router.patch("/me", async (req) => {
    const { account } = authenticate(ctx, req);
    const change = await req.body(UpdateMeBody);
    if ("displayName" in change) {
      const check = checkDisplayName(change.displayName);
      if (!check.ok) throw new HttpError(400, "INVALID_NAME", check.message);
      ctx.users.setName(account.id, check.value);
    } else {
      const username = change.username.trim();
      const check = checkUsername(username);
      if (!check.ok) throw new HttpError(400, "INVALID_USERNAME", check.message);
      const holder = ctx.users.byUsername(username);
      if (holder && holder.id !== account.id)
        throw new HttpError(409, "USERNAME_TAKEN", "Esse nome de usuário já está em uso.");
      if (holder?.id !== account.id) {
        const now = Date.now();
        const wait = usernameChangeWait(ctx.users.usernameChangedAt(account.id), now);
        if (wait !== null) throw new HttpError(429, "USERNAME_CHANGE_TOO_SOON", wait);
        ctx.users.changeUsername(account.id, username, now);
      }
    }
    announceServersOf(ctx, account.id);
    return { json: userRecord(ctx.users.byId(account.id)!) };
  });

  router.post("/me/avatar", async (req) => {
    const { account } = authenticate(ctx, req);
    const image = await receiveImage(ctx, req, account.id);
    ctx.users.setImage(account.id, image);
    announceServersOf(ctx, account.id);
    return { json: { image } };
  });

  router.post("/me/banner", async (req) => {
    const { account } = authenticate(ctx, req);
    const banner = await receiveImage(ctx, req, account.id);
    ctx.profiles.update(account.id, { banner });
    return { json: { banner } };
  });

  router.delete("/me/banner", (req) => {
    const { account } = authenticate(ctx, req);
    ctx.profiles.update(account.id, { banner: null });
    return { status: 204 };
  });

  router.post("/me/chat-background", async (req) => {
    const { account } = authenticate(ctx, req);
    return { json: { url: await receiveImage(ctx, req, account.id) } };
  });

  router.patch("/me/profile", async (req) => {
    const { account } = authenticate(ctx, req);
    const change = await req.body(UpdateProfileRequest);
    // An emptied text is no text.
    const text = (value: string | null | undefined) => (value === undefined ? undefined : value || null);
    ctx.profiles.update(account.id, {
      bio: text(change.bio),
      decoration: text(change.decoration),
      cardFrame: text(change.cardFrame),
    });
    return { json: profileOf(userRecord(account)) };
  });

  router.get("/users/:id/profile", (req) => {
    authenticate(ctx, req);
    const id = req.params.id!;
    if (id === BOT_USER_ID)
      return { json: profileOf({ id, name: BOT_USER_NAME, username: null, image: BOT_USER_IMAGE }) };
    const account = ctx.users.byId(id);
    if (!account) throw notFound("Usuário não encontrado.");
    return { json: profileOf(userRecord(account)) };
  });
}
