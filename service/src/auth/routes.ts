import { z } from "zod";
import type { Hub } from "../gateway/hub.ts";
import { HttpError } from "../http/errors.ts";
import { page, paragraph, resetForm } from "../http/page.ts";
import { parseWith, type Answer, type ApiRequest, type Router } from "../http/router.ts";
import { newId } from "../ids.ts";
import type { Outbox } from "../outbox.ts";
import { checkDisplayName, checkUsername } from "../schemas.ts";
import type { Servers } from "../store/servers.ts";
import { userRecord, type Account, type Users } from "../store/users.ts";
import { authenticate } from "./authenticate.ts";
import type { LinkPurpose, EmailLinks } from "./email-links.ts";
import { burnPasswordCheck, hashPassword, verifyPassword } from "./passwords.ts";
import type { Sessions } from "./sessions.ts";

export interface AuthRoutesPorts {
  users: Users;
  sessions: Sessions;
  links: EmailLinks;
  outbox: Outbox;
  servers: Servers;
  hub: Hub;
  /** Where this service is reached, for the links in mails. */
  publicUrl: () => string;
}

const kPasswordMin = 8;
const kPasswordMax = 128;

// The sign-in screens turn these codes into their own texts; the messages are for every other caller.
const invalidEmail = () => new HttpError(400, "INVALID_EMAIL", "E-mail inválido.");
const invalidCredentials = () =>
  new HttpError(401, "INVALID_EMAIL_OR_PASSWORD", "E-mail ou senha incorretos.");
const invalidLink = () => new HttpError(400, "INVALID_TOKEN", "Este link não vale mais. Peça outro.");

/** Bodies of the account endpoints; these belong to the service, the client sends them unchecked. */
const text = z.string();
const emailBody = z.object({ email: text });
const signUpBody = z.object({ name: text, email: text, password: text });
const signInBody = z.object({ email: text, password: text });
const guestBody = z.object({ name: text, code: text });
const changePasswordBody = z.object({
  currentPassword: text,
  newPassword: text,
  revokeOtherSessions: z.boolean().optional(),
});
const resetBody = z.object({ token: text, newPassword: text });

function normalEmail(raw: string): string {
  const email = raw.trim().toLowerCase();
  if (email.length > 254 || !/^[^\s@]+@[^\s@.]+(\.[^\s@.]+)+$/.test(email)) throw invalidEmail();
  return email;
}

function checkNewPassword(password: string): void {
  if (password.length < kPasswordMin) {
    throw new HttpError(400, "PASSWORD_TOO_SHORT", "A senha precisa de pelo menos 8 caracteres.");
  }
  if (password.length > kPasswordMax) {
    throw new HttpError(400, "PASSWORD_TOO_LONG", "A senha pode ter no máximo 128 caracteres.");
  }
}

function sessionAnswer(ctx: AuthRoutesPorts, account: Account): Answer {
  const token = ctx.sessions.issue(account.id);
  return {
    headers: { "set-auth-token": token },
    json: { user: accountView(account) },
  };
}

function accountView(account: Account) {
  return {
    ...userRecord(account),
    email: account.email,
    emailVerified: account.emailVerified,
  };
}

/** Mails a one-time link for the purpose; the text says what the link does. */
function mailLink(
  ctx: AuthRoutesPorts,
  account: Account,
  purpose: LinkPurpose,
  subject: string,
  text: (link: string) => string,
) {
  if (!account.email) return;
  const path = purpose === "verify" ? "/api/auth/verify-email" : "/api/auth/reset-password";
  const link = `${ctx.publicUrl()}${path}?token=${ctx.links.create(account.id, purpose)}`;
  ctx.outbox.send({
    to: account.email,
    purpose,
    subject,
    body: text(link),
    link,
  });
}

function sendVerification(ctx: AuthRoutesPorts, account: Account): void {
  mailLink(
    ctx,
    account,
    "verify",
    "Confirme seu e-mail no Murvela",
    (link) =>
      `Oi, ${account.name}!\n\nPara confirmar seu e-mail, abra este link (ele vale 1 hora):\n${link}\n\n` +
      "Se não foi você que criou a conta, ignore esta mensagem.",
  );
}

function sendReset(ctx: AuthRoutesPorts, account: Account): void {
  mailLink(
    ctx,
    account,
    "reset",
    "Escolha uma senha nova no Murvela",
    (link) =>
      `Alguém pediu uma senha nova para esta conta. Para escolher a senha, abra este link (ele vale 1 hora):\n${link}\n\n` +
      "Se não foi você, ignore esta mensagem: sua senha continua a mesma.",
  );
}

async function signUp(ctx: AuthRoutesPorts, req: ApiRequest): Promise<Answer> {
  const body = await req.body(signUpBody);
  const email = normalEmail(body.email);
  const username = body.name.trim();
  const check = checkUsername(username);
  if (!check.ok) throw new HttpError(400, "INVALID_USERNAME", check.message);
  checkNewPassword(body.password);
  const refuseTaken = () => {
    if (ctx.users.byEmail(email)) {
      throw new HttpError(422, "USER_ALREADY_EXISTS_USE_ANOTHER_EMAIL", "Este e-mail já tem uma conta.");
    }
    if (ctx.users.usernameTaken(username)) {
      throw new HttpError(409, "USERNAME_TAKEN", "Esse nome de usuário já está em uso.");
    }
  };
  refuseTaken();
  const passwordHash = await hashPassword(body.password);
  // Hashing yields to other requests, so a twin sign-up may have taken the address or the name meanwhile.
  refuseTaken();
  const account = ctx.users.create({
    id: newId(),
    email,
    username,
    name: username,
    passwordHash,
    emailVerified: false,
    guest: false,
  });
  sendVerification(ctx, account);
  // No token until the address is confirmed: the client then shows its confirmation view.
  return { json: { user: accountView(account) } };
}

async function signIn(ctx: AuthRoutesPorts, req: ApiRequest): Promise<Answer> {
  const body = await req.body(signInBody);
  const account = ctx.users.byEmail(body.email.trim().toLowerCase());
  if (!account?.passwordHash) {
    await burnPasswordCheck(body.password);
    throw invalidCredentials();
  }
  if (!(await verifyPassword(body.password, account.passwordHash))) throw invalidCredentials();
  if (!account.emailVerified)
    throw new HttpError(403, "EMAIL_NOT_VERIFIED", "Confirme seu e-mail antes de entrar.");
  return sessionAnswer(ctx, account);
}

async function signInGuest(ctx: AuthRoutesPorts, req: ApiRequest): Promise<Answer> {
  const body = await req.body(guestBody);
  const name = checkDisplayName(body.name);
  if (!name.ok) throw new HttpError(400, "INVALID_NAME", name.message);
  const serverId = ctx.servers.byInviteCode(body.code.trim());
  if (serverId === undefined) throw new HttpError(404, "invalid_invite", "Esse convite não vale mais.");
  const account = ctx.users.create({
    id: newId(),
    email: null,
    username: null,
    name: name.value,
    passwordHash: null,
    emailVerified: false,
    guest: true,
  });
  // A guest exists only for the meeting it was invited to.
  ctx.servers.addMember(serverId, account.id);
  const member = ctx.servers.record(serverId)?.members.find((m) => m.id === account.id);
  if (member) {
    ctx.hub.sendToUsers(ctx.servers.memberIds(serverId), {
      t: "server:member_joined",
      d: { serverId, member },
    });
  }
  return sessionAnswer(ctx, account);
}

function signOut(ctx: AuthRoutesPorts, req: ApiRequest): Answer {
  const { session } = authenticate(ctx, req);
  ctx.sessions.revoke(session.tokenHash);
  ctx.hub.closeSessions([session.tokenHash]);
  return { json: { success: true } };
}

function getSession(ctx: AuthRoutesPorts, req: ApiRequest): Answer {
  const { account, session } = authenticate(ctx, req);
  return {
    json: {
      user: accountView(account),
      session: { expiresAt: session.expiresAt },
    },
  };
}

async function requestPasswordReset(ctx: AuthRoutesPorts, req: ApiRequest): Promise<Answer> {
  const body = await req.body(emailBody);
  const account = ctx.users.byEmail(normalEmail(body.email));
  // The same answer whether or not the address has an account, so it cannot be probed.
  if (account && !account.guest) sendReset(ctx, account);
  return { json: { status: true } };
}

async function resendVerification(ctx: AuthRoutesPorts, req: ApiRequest): Promise<Answer> {
  const body = await req.body(emailBody);
  const account = ctx.users.byEmail(normalEmail(body.email));
  if (account && !account.emailVerified) sendVerification(ctx, account);
  return { json: { status: true } };
}

async function changePassword(ctx: AuthRoutesPorts, req: ApiRequest): Promise<Answer> {
  const { account, session } = authenticate(ctx, req);
  const body = await req.body(changePasswordBody);
  if (!account.passwordHash || !(await verifyPassword(body.currentPassword, account.passwordHash))) {
    throw new HttpError(400, "INVALID_PASSWORD", "A senha atual não confere.");
  }
  checkNewPassword(body.newPassword);
  ctx.users.setPassword(account.id, await hashPassword(body.newPassword));
  if (body.revokeOtherSessions)
    ctx.hub.closeSessions(ctx.sessions.revokeAllOf(account.id, session.tokenHash));
  return { json: { status: true } };
}

function verifyEmail(ctx: AuthRoutesPorts, req: ApiRequest): Answer {
  const userId = ctx.links.consume(req.url.searchParams.get("token") ?? "", "verify");
  if (userId === undefined) {
    return {
      status: 400,
      html: page(
        "Link vencido",
        paragraph("Este link não vale mais. Peça outro pelo Murvela, em “Reenviar e-mail”."),
      ),
    };
  }
  ctx.users.markVerified(userId);
  return {
    html: page("E-mail confirmado", paragraph("Pronto! Volte ao Murvela e entre com seu e-mail e senha.")),
  };
}

function resetPasswordForm(req: ApiRequest): Answer {
  const secret = req.url.searchParams.get("token") ?? "";
  return {
    html: page("Senha nova", paragraph("Escolha uma senha com pelo menos 8 caracteres.") + resetForm(secret)),
  };
}

async function resetPassword(ctx: AuthRoutesPorts, req: ApiRequest): Promise<Answer> {
  const fromForm = (req.header("content-type") ?? "").startsWith("application/x-www-form-urlencoded");
  const body = parseWith(
    resetBody,
    fromForm ? Object.fromEntries(new URLSearchParams(await req.text())) : await req.json(),
  );
  try {
    checkNewPassword(body.newPassword);
    const userId = ctx.links.consume(body.token, "reset");
    if (userId === undefined) throw invalidLink();
    ctx.users.setPassword(userId, await hashPassword(body.newPassword));
    // Following the mailed link proves the address, and whoever held the old password is signed out.
    ctx.users.markVerified(userId);
    ctx.hub.closeSessions(ctx.sessions.revokeAllOf(userId));
  } catch (error) {
    if (!fromForm || !(error instanceof HttpError)) throw error;
    return {
      status: error.status,
      html: page("Não deu certo", paragraph(error.message)),
    };
  }
  if (fromForm)
    return {
      html: page("Senha trocada", paragraph("Pronto! Volte ao Murvela e entre com a senha nova.")),
    };
  return { json: { status: true } };
}

export function addAuthRoutes(router: Router, ctx: AuthRoutesPorts): void {
  router
    .post("/api/auth/sign-up/email", (req) => signUp(ctx, req))
    .post("/api/auth/sign-in/email", (req) => signIn(ctx, req))
    .post("/api/auth/sign-in/guest", (req) => signInGuest(ctx, req))
    .post("/api/auth/sign-out", (req) => signOut(ctx, req))
    .get("/api/auth/get-session", (req) => getSession(ctx, req))
    .post("/api/auth/request-password-reset", (req) => requestPasswordReset(ctx, req))
    .post("/api/auth/send-verification-email", (req) => resendVerification(ctx, req))
    .post("/api/auth/change-password", (req) => changePassword(ctx, req))
    .get("/api/auth/verify-email", (req) => verifyEmail(ctx, req))
    .get("/api/auth/reset-password", (req) => resetPasswordForm(req))
    .post("/api/auth/reset-password", (req) => resetPassword(ctx, req));
}
