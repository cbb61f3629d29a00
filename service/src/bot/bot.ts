// The service's built-in bot: an account of its own, a conversation with each of the staff, and their commands
// in it. Of those, this stand-in runs the list and the music permissions; the rest say they are not here.
import type Database from "better-sqlite3";
import { adminBotCommands } from "../../../web/chat/commands/bot-commands.ts";
import { isStaff, type StaffPorts } from "../auth/staff.ts";
import { announceDm, type ChatPorts } from "../chat.ts";
import type { Hub } from "../gateway/hub.ts";
import { BOT_USER_ID, type Message } from "../schemas.ts";
import type { Dms } from "../store/dms.ts";
import type { Messages } from "../store/messages.ts";
import type { ReadStates } from "../store/read-states.ts";
import type { Account, Users } from "../store/users.ts";

export interface BotPorts extends StaffPorts, ChatPorts {
  db: Database.Database;
  users: Users;
  messages: Messages;
  reads: ReadStates;
  dms: Dms;
  hub: Hub;
}

export const kBotName = "Murvela";
const kBotImage = "/logo.svg";

/** The bot's own row: messages need an author, and it has no e-mail or password, so nobody signs in as it. */
function ensureBotAccount(ctx: BotPorts): void {
  ctx.db
    .prepare(
      `INSERT OR IGNORE INTO users (id, email, username, name, image, password_hash, email_verified, guest, created_at)
       VALUES (?, NULL, NULL, ?, ?, NULL, 1, 0, 0)`,
    )
    .run(BOT_USER_ID, kBotName, kBotImage);
}

/** Staff find their conversation with the bot among their own from the start. */
export function ensureBotConversation(ctx: BotPorts, account: Account): void {
  if (account.id === BOT_USER_ID || !isStaff(ctx, account)) return;
  ensureBotAccount(ctx);
  ctx.dms.open(account.id, BOT_USER_ID);
}

export function hasMusicAccess(ctx: BotPorts, userId: string): boolean {
  return ctx.db.prepare("SELECT music_access FROM users WHERE id = ?").pluck().get(userId) === 1;
}

function setMusicAccess(ctx: BotPorts, userId: string, allowed: boolean): void {
  ctx.db.prepare("UPDATE users SET music_access = ? WHERE id = ?").run(allowed ? 1 : 0, userId);
  ctx.hub.sendToUser(userId, { t: "music:access", d: { allowed } });
}

function say(ctx: BotPorts, channelId: string, participants: readonly string[], content: string): void {
  const message = ctx.messages.insert({ channelId, authorId: BOT_USER_ID, content, replyToId: null });
  for (const userId of participants) if (userId !== BOT_USER_ID) ctx.reads.bump(userId, channelId, false);
  ctx.dms.touch(channelId, message.createdAt);
  ctx.hub.sendToUsers(participants, { t: "message:new", d: { message } });
  announceDm(ctx, channelId, participants);
}

export const helpText = () =>
  [
    "🐱 Comandos da Murvela",
    ...adminBotCommands.map((c) => `/${c.name}${c.args ? ` ${c.args}` : ""} — ${c.desc}`),
  ].join("\n");

function personNamed(ctx: BotPorts, text: string): Account | undefined {
  const account = ctx.users.byId(text) ?? ctx.users.byUsername(text.replace(/^@/u, "").toLowerCase());
  return account?.id === BOT_USER_ID ? undefined : account;
}

function answer(ctx: BotPorts, command: string, argument: string): string {
  switch (command) {
    case "ajuda":
      return helpText();
    case "dj":
    case "tirardj": {
      const person = argument && personNamed(ctx, argument);
      if (!person) return `Não achei ninguém com esse id ou nome. Use /${command} <id|nome>.`;
      setMusicAccess(ctx, person.id, command === "dj");
      return command === "dj"
        ? `${person.name} pode comandar a música agora.`
        : `${person.name} não comanda mais a música.`;
    }
    case "djs": {
      const names = ctx.db
        .prepare("SELECT name FROM users WHERE music_access = 1 ORDER BY name")
        .pluck()
        .all() as string[];
      return names.length > 0 ? `Podem comandar a música: ${names.join(", ")}.` : "Ninguém comanda a música.";
    }
    default:
      return adminBotCommands.some((c) => c.name === command)
        ? `/${command} não funciona neste serviço local.`
        : "Não conheço esse comando. Mande /ajuda pra ver a lista.";
  }
}

/** The bot reads what staff send it in their conversation; it answers commands only. */
export function botReads(ctx: BotPorts, author: Account, message: Message): void {
  const participants = ctx.dms.participants(message.channelId);
  if (!participants?.includes(BOT_USER_ID) || author.id === BOT_USER_ID) return;
  const typed = /^\/(\S+)\s*([\s\S]*)$/u.exec(message.content.trim());
  if (!typed || !isStaff(ctx, author)) return;
  say(ctx, message.channelId, participants, answer(ctx, typed[1]!.toLowerCase(), typed[2]!.trim()));
}
